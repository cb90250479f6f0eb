#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/common.sh"
ensure_setup
# The style cannot drift back: a file that clang-format would change fails
# the run before anything is built.
"$root/scripts/check-format.sh"
# No X request outside the X wing, which holds every connection.
"$root/scripts/check-x-wing.sh"
# The first tree is built as a release is, any warning failing the run; the
# run command starts the same build.
build_main_tree
cd "$root/build"
ctest --output-on-failure -j"$(nproc)" --timeout 600

# The same suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: any report ends the process that made it with a
# failure, and so fails its test. The real saver started by the end-to-end
# tests inherits the options. Leaks that system libraries leave at exit are
# listed, with the reason, in tests/lsan.supp.
build_tree "$root/build-asan" -DKAZAMI_SANITIZE=ON
cd "$root/build-asan"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  ctest --output-on-failure -j"$(nproc)" --timeout 900
