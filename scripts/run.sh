#!/usr/bin/env bash
# Builds the saver and starts it: "/s" (the show) unless other switches are given,
# for example "/c" for the about dialog.
set -euo pipefail
source "$(dirname "$0")/common.sh"
ensure_setup
# The tree the test command builds, configured as it configures it: starting
# the show after a test run builds nothing.
build_main_tree >/dev/null
if [ "$#" -eq 0 ]; then
  set -- /s
fi
exec "$root/build/kazami.scr" "$@"
