#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libxcb-shape0-dev libxcb-xtest0-dev libxcb-xfixes0-dev libxcb-xinput-dev
  libglib2.0-dev
  libgtest-dev
  fonts-ipafont-mincho fonts-liberation2
  xvfb xauth xdotool x11-utils x11-xserver-utils xclip
  xscreensaver xscreensaver-data xscreensaver-data-extra xsecurelock
  mate-screensaver dbus-daemon dbus-bin libglib2.0-bin
  openbox
  qt6-wayland sway swayidle grim wtype libwayland-dev wayland-protocols libxkbcommon-dev
  kwin-wayland plasma-wayland-protocols mutter gnome-shell gjs xwayland weston
  lintian desktop-file-utils appstream dpkg-dev fakeroot man-db libxml2-utils
  python3 strace xtrace util-linux passwd
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# A fresh machine often runs its own package updates at boot: wait for their
# lock instead of failing at once.
apt_wait=(-o DPkg::Lock::Timeout=600)
"${as_root[@]}" apt-get "${apt_wait[@]}" update -q
"${as_root[@]}" apt-get "${apt_wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
