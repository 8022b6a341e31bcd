#!/bin/sh
# The project's own C++ sources in the house style (.clang-format).
#   scripts/format.sh          rewrites them in place
#   scripts/format.sh --check  changes nothing, names every line out of style, exits 1 if any
set -eu
cd "$(dirname "$0")/.."
mode="-i"
[ "${1:-}" = "--check" ] && mode="--dry-run --Werror"
# Files git tracks and new ones it does not ignore, as long as they are there.
git ls-files -z --cached --others --exclude-standard -- \
  'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' |
  xargs -0 sh -c 'for f; do [ -f "$f" ] && printf "%s\0" "$f"; done; true' sh |
  xargs -0 -r clang-format-14 $mode
