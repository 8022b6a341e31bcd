#!/bin/sh
# Runs clang-tidy (the checks of .clang-tidy) over the project's sources with
# the compile commands of build folder $1; exits non-zero on any finding.
set -eu
build="${1:-build}"
cd "$(dirname "$0")/.."
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (run make build first)" >&2; exit 2; }
jobs="${JOBS:-4}"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Only our own translation units: src/, tests/ and bench/, not generated code.
# GCC-only warning options in the compile commands are not clang-tidy's business.
run-clang-tidy-14 -quiet -j "$jobs" -p "$build" -extra-arg=-Wno-unknown-warning-option \
  '/(src|tests|bench)/.*\.cpp$' 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' |
  grep -E '^/.*: (warning|error): ' | sort -u >"$out" || true
cat "$out"
count=$(wc -l <"$out")
[ "$count" -eq 0 ] && { echo "tidy: no findings"; exit 0; }
echo "tidy: $count findings" >&2
exit 1
