#!/usr/bin/env bash
# Builds the saver in a build directory of its own and measures one real run
# of it on a private X server (about six minutes). The table goes to the
# terminal and to bench/results/latest.md; the exit status is 0 only when
# every target is met.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../scripts/common.sh"
build="${KAZAMI_BENCH_BUILD:-$root/build-bench}"
ensure_setup
# The scene table comes from the test kit's splitter, the one the tests use.
build_tree "$build" -DKAZAMI_BUILD_TESTS=OFF -DKAZAMI_BUILD_TOOLS=ON
# The input sender is a tool of the benchmark only, built beside the saver.
sender="$build/bench-input-sender"
g++ -std=c++17 -O2 -Wall -Wextra -o "$sender" "$here/InputSender.cpp" $(pkg-config --cflags --libs xcb xcb-xtest)
# So is the floor, the least that the first slide's work can cost (C, xcb only).
floor="$build/bench-floor"
cc -std=c11 -O2 -Wall -Wextra -o "$floor" "$here/Floor.c" $(pkg-config --cflags --libs xcb)
# So is the reference for the saver's private memory, a bare toolkit window.
g++ -std=c++17 -O2 -fPIC -Wall -Wextra -o "$build/bench-bare-window" "$here/BareWindow.cpp" $(pkg-config --cflags --libs Qt6Widgets)
# So is the measure of the ways to shift a picture on the server (shiftcost.py).
g++ -std=c++17 -O2 -Wall -Wextra -o "$build/bench-shift-cost" "$here/ShiftCost.cpp" $(pkg-config --cflags --libs xcb)
# Pages of a file just written stay dirty in the page cache until they are
# written back, and a process that maps them would count them as its own
# private memory: the new binaries go to disk first.
sync
mkdir -p "$here/results"
exec python3 "$here/bench.py" --program "$build/kazami.scr" --floor "$floor" --sender "$sender" --bare "$build/bench-bare-window" --scenes "$build/tools/scenes/kazami-show-scenes" --source "$root" --output "$here/results/latest.md" "$@"
