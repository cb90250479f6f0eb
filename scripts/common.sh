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

# The tree in build/ that the test command tests and the run command starts,
# configured the same way by both, so that one never rebuilds what the other
# has built: as a release is built, where the optimiser's own warnings
# (-Wrestrict, say) show, any warning failing the build. The tests and tools
# are named too: a tree configured by hand without them would otherwise keep
# that choice, and the test command would find nothing to run.
build_main_tree() {
  build_tree "$root/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DKAZAMI_BUILD_TESTS=ON -DKAZAMI_BUILD_TOOLS=ON "$@"
}
