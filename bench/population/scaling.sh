#!/usr/bin/env bash
# Generation speed-up beside the machine's own ceiling: one generation of yeast onto human with
# P = 1,000, E = 500 (bench/population/generation_bench.cpp) at T = 1 and T = nproc, and in the
# same run the ceiling of ../shared/tools/scale_ceiling.c (nproc copies of a loop of random reads
# over 64 MB against one copy), before and after the benchmark. Prints one table: the time of a
# generation and of one child at T = 1, the time at T = nproc, the speed-up, the ceiling, and
# the speed-up as a share of the ceiling.
# Usage: bench/population/scaling.sh [REPEATS]   (default 3: the benchmark's T = 1 / T = nproc
# pair is run REPEATS times and each row is reported). Run it alone on the machine (on a shared
# machine: through its measurement lock). ZELKA_PPI_DIR names the folder of YeastNet.txt and
# HumanNet.txt (default ../shared/data/ppi beside the source tree), GENERATION_BENCH another binary,
# ZELKA_BENCH_POPULATION and MIN_TIME another P (E = P / 2) and benchmark time per row (seconds).
set -euo pipefail
cd "$(dirname "$0")/../.."
repeats=${1:-3}
ppi=${ZELKA_PPI_DIR:-../shared/data/ppi}
ceiling_source=${SCALE_CEILING_SOURCE:-../shared/tools/scale_ceiling.c}
if [ -z "${GENERATION_BENCH:-}" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target population_generation_bench >/dev/null
  GENERATION_BENCH=build/release/bench/population_generation_bench
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -O2 -o "$work/scale_ceiling" "$ceiling_source"
cores=$(nproc)
ceiling() {  # prints the ratio of the total loops per second of nproc copies to one copy
  local one all
  one=$("$work/scale_ceiling" rand 1 | sed 's/.*total \([^/]*\)\/s/\1/')
  all=$("$work/scale_ceiling" rand "$cores" | sed 's/.*total \([^/]*\)\/s/\1/')
  /usr/bin/python3 -c "print(f'{float(\"$all\") / float(\"$one\"):.2f}')"
}
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
before=$(ceiling)
for r in $(seq "$repeats"); do
  ZELKA_BENCH_SKIP_HEADER=1 ZELKA_BENCH_POPULATION=${ZELKA_BENCH_POPULATION:-1000} ZELKA_BENCH_SOURCE="$ppi/YeastNet.txt" \
    ZELKA_BENCH_TARGET="$ppi/HumanNet.txt" ZELKA_BENCH_THREADS="$cores" "$GENERATION_BENCH" \
    --benchmark_filter='BM_generation/' --benchmark_min_time=${MIN_TIME:-2} --benchmark_out="$work/run$r.json" \
    --benchmark_out_format=json >/dev/null 2>&1
done
after=$(ceiling)
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$work" "$repeats" "$before" "$after" "$cores" <<'PY'
import json, sys
work, repeats, before, after, cores = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
ceiling = min(before, after)
print(f"machine ceiling (rand, {cores} copies / 1): {before:.2f} before, {after:.2f} after; the lower is used")
print(f"{'run':>3}  {'T=1 ms':>8}  {'us/child':>8}  {'T=' + cores + ' ms':>9}  {'speed-up':>8}  {'of ceiling':>10}")
for r in range(1, repeats + 1):
    runs = {b["T"]: b for b in json.load(open(f"{work}/run{r}.json"))["benchmarks"]}
    one, all_ = runs[1.0], runs[float(cores)]
    speedup = one["real_time"] / all_["real_time"]
    print(f"{r:>3}  {one['real_time']:8.1f}  {one['us/child']:8.1f}  {all_['real_time']:9.2f}  {speedup:8.2f}  {speedup / ceiling:10.2f}")
PY
