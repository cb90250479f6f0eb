# Shared by the run and test commands: install what is missing (the set-up
# step returns at once when nothing is), then configure and build.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

ensure_setup() {
  "$root/scripts/setup.sh"
}

build_tree() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
