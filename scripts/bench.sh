#!/bin/sh
# make bench: the product's own paths, each beside its floor in the same run,
# with the ratios printed and written to BUILD/performance.md.
#   - translate, diagnose, highlight and check as whole processes beside the
#     floor programs of bench/ (a tight translation loop, a plain byte copy) on
#     10 MB and 100 MB made from the shared corpus, and check on a mod folder
#     of copies of the corpus's files holding as much text;
#   - details and complete beside a program that only opens the archive;
#   - the language server at 1,000, 10,000 and 100,000 lines (bench/lsp_bench.cpp)
#     beside the floor's single pass over the same text, and the engine figures.
# The inputs are made at bench time from the corpus (UNITPACK_CORPUS_DIR, default
# ../shared/corpus beside the checkout) and never committed.
set -eu
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CORPUS=${UNITPACK_CORPUS_DIR:-$ROOT/../shared/corpus}
[ -d "$CORPUS" ] || [ -n "${UNITPACK_CORPUS_DIR:-}" ] || CORPUS=$ROOT/../../shared/corpus  # from a worktree under wt/
INPUTS="$BUILD/bench-inputs"
BENCH="$BUILD/bench/unitpack_bench"
if [ ! -x "$BENCH" ] || [ ! -x "$BUILD/bench/floor_translate" ]; then
  echo "no benchmarks built (is Google Benchmark installed?)" >&2
  exit 1
fi
if [ ! -d "$CORPUS/units" ]; then
  echo "no corpus at $CORPUS (set UNITPACK_CORPUS_DIR)" >&2
  exit 1
fi
PREFS=$(mktemp -d)
OUT=$(mktemp)
trap 'rm -rf "$PREFS" "$OUT"' EXIT
"$BUILD/unitpack" --prefs "$PREFS/prefs.json" dump > "$PREFS/dump.json"
python3 "$ROOT/scripts/bench_inputs.py" "$CORPUS" "$INPUTS" "$PREFS/dump.json"
UNITPACK_BENCH_INPUTS="$INPUTS" "$BENCH" --benchmark_format=console --benchmark_out="$OUT" --benchmark_out_format=json
python3 "$ROOT/scripts/bench_report.py" "$BUILD" "$INPUTS" "$PREFS/prefs.json" "$OUT" "$CORPUS" | tee "$BUILD/performance.md"
