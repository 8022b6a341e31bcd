#!/bin/sh
# Runs the benchmarks and prints each figure beside its baseline, run by `make bench`.
set -eu
BUILD=${1:-build}
BENCH="$BUILD/bench/unitpack_bench"
if [ ! -x "$BENCH" ]; then
  echo "no benchmarks built (is Google Benchmark installed?)" >&2
  exit 1
fi
OUT=$(mktemp)
"$BENCH" --benchmark_format=console --benchmark_out="$OUT" --benchmark_out_format=json
python3 - "$OUT" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def seconds(name):
    b = runs.get(name)
    if not b: return None
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[b["time_unit"]]
    return b["real_time"] * scale
def rate(name):
    b = runs.get(name)
    return b.get("bytes_per_second") if b else None
print()
print("Ratios to the baselines")
for fast, naive, what in [("BM_Complete", "BM_CompleteNaive", "completion query"),
                          ("BM_Details", "BM_DetailsNaive", "details look-up")]:
    f, n = seconds(fast), seconds(naive)
    if f and n: print(f"  {what:<34} {n / f:>10.0f}x faster than the naive way")
t, naive, copy = rate("BM_TranslateRoundTrip"), rate("BM_TranslateNaive"), rate("BM_CopyBytes")
if t and naive: print(f"  {'translation throughput':<34} {t / naive:>10.0f}x the naive way")
if t and copy: print(f"  {'translation against a plain copy':<34} {copy / t:>10.0f}x slower than copying the bytes")
c, floor = seconds("BM_ModCheckCorpus"), seconds("BM_ModReadAndParseCorpus")
if c and floor: print(f"  {'checking the corpus':<34} {c / floor:>10.1f}x reading and parsing its files once ({c * 1e3:.0f} ms against {floor * 1e3:.0f} ms)")
for name in sorted(runs):
    if name.startswith("BM_Lsp"): print(f"  {name:<34} {seconds(name) * 1e3:>10.3f} ms")
PY
rm -f "$OUT"
