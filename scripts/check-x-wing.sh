#!/usr/bin/env bash
# Fails, naming the files, when a file of the run time outside the X wing
# (runtime/internal/x11/) sends X requests itself: calls libxcb, includes its
# headers or takes the toolkit's X connection. Every X request goes through
# the wing's typed helpers, and its owner holds every connection.
set -euo pipefail
cd "$(dirname "$0")/.."
wing=runtime/internal/x11/
outside=()
while IFS= read -r -d '' file; do
  case "$file" in "$wing"*) continue ;; esac
  if grep -qE 'xcb_|<xcb/|QX11Application' "$file"; then
    outside+=("$file")
  fi
done < <(git ls-files -z -- 'runtime/*.cpp' 'runtime/*.h')
if [ "${#outside[@]}" -ne 0 ]; then
  echo "check-x-wing: these files send X requests outside $wing (use the wing's helpers):" >&2
  printf '  %s\n' "${outside[@]}" >&2
  exit 1
fi
