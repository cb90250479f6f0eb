#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree drifts from the style
# that .clang-format describes. Fix them with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
drifting=()
while IFS= read -r -d '' file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    drifting+=("$file")
  fi
done < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${#drifting[@]}" -ne 0 ]; then
  echo "check-format: these files drift from .clang-format (clang-format -i them):" >&2
  printf '  %s\n' "${drifting[@]}" >&2
  exit 1
fi
