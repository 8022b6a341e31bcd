#!/bin/sh
# Runs the benchmarks, run by `make bench`.
set -eu
BUILD=${1:-build}
if [ ! -x "$BUILD/bench/unitpack_bench" ]; then
  echo "no benchmarks built yet" >&2
  exit 0
fi
exec "$BUILD/bench/unitpack_bench" --benchmark_counters_tabular=true
