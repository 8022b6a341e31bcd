#!/bin/sh
# make fuzz: builds the fuzz targets with clang++ and libFuzzer in BUILD and
# runs each for SECONDS, at most JOBS at once. Seed corpora are copied at run
# time into BUILD/fuzz-corpus/NAME from examples/, tests/fuzz/NAME/ and, when
# present, ../shared/corpus/units (or $UNITPACK_CORPUS_DIR/units); what a run finds is left in
# BUILD/fuzz-findings/NAME (crash-*, leak-*, timeout-*) and fails the run.
set -eu
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-10}
JOBS=${3:-4}
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DUNITPACK_FUZZ=ON -DUNITPACK_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target fuzz_targets
corpus_units="${UNITPACK_CORPUS_DIR:-$root/../shared/corpus}/units"
names=$(ls fuzz/*_fuzz.cpp | sed 's|fuzz/||; s|_fuzz.cpp||')
seed() {  # NAME DIR: the seed inputs of one target
  mkdir -p "$2"
  find examples "tests/fuzz/$1" -type f -exec cp {} "$2/" \; 2>/dev/null || true
  case "$1" in
    server_framing|notice_answer|script_json|serve_http|serve_websocket|lsp_session) ;;  # protocol and JSON inputs: examples and committed cases only
    mod_model)  # each unit file a mod of one file, as the target reads a mod written out
      if [ -d "$corpus_units" ]; then find "$corpus_units" -type f -name '*.ini' | head -100 | while read -r f; do
        { echo "=== unit.ini"; cat "$f"; } >"$2/$(echo "$f" | cksum | cut -d' ' -f1)"; done; fi ;;
    *) if [ -d "$corpus_units" ]; then find "$corpus_units" -type f -name '*.ini' | head -300 | while read -r f; do
         cp "$f" "$2/$(echo "$f" | cksum | cut -d' ' -f1).ini"; done; fi ;;
  esac
}
status=0
running=0
for name in $names; do
  corpus="$BUILD/fuzz-corpus/$name"
  findings="$BUILD/fuzz-findings/$name"
  seed "$name" "$corpus"
  mkdir -p "$findings"
  (
    cd "$findings"
    "$root/$BUILD/fuzz/fuzz_$name" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -timeout=25 \
      -rss_limit_mb=4096 "$root/$corpus" >"$root/$BUILD/fuzz-$name.log" 2>&1
  ) &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then wait; running=0; fi
done
wait
for name in $names; do
  log="$BUILD/fuzz-$name.log"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
  if ls "$BUILD/fuzz-findings/$name" | grep -q .; then
    echo "fuzz $name: FINDINGS in $BUILD/fuzz-findings/$name (see $log)"
    status=1
  else
    echo "fuzz $name: $execs runs, coverage $cov, nothing found"
  fi
done
exit $status
