#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/common.sh"
ensure_setup
build_tree "$root/build"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
