#!/usr/bin/env bash
# Builds the saver in a build directory of its own and measures one real run
# of it on a private X server (about six minutes). The table goes to the
# terminal and to bench/results/latest.md; the exit status is 0 only when
# every target is met.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${KAZAMI_BENCH_BUILD:-$root/build-bench}"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAZAMI_BUILD_TESTS=OFF -DKAZAMI_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kazami
mkdir -p "$here/results"
exec python3 "$here/bench.py" --program "$build/kazami.scr" --source "$root" --output "$here/results/latest.md" "$@"
