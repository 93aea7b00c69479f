#!/usr/bin/env bash
# Runs the benchmark suite and prints one table: network reading, one crossover, one scoring by
# both paths and their ratio, one generation at T = 1 and T = nproc and the speed-up, and the peak
# RSS of whole runs (the synthetic PPI-sized pair, and the real networks when ../shared/data/ppi
# is present). Usage: scripts/bench.sh [GENERATIONS]   (whole runs; default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zelka_install_deps
generations=${1:-20}
jobs=$(nproc)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs" >/dev/null
bench=build/release/bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "Running micro-benchmarks (a few minutes)..." >&2
ZELKA_BENCH_SCALE=1 "$bench/network_network_read_bench" --benchmark_format=json >"$out/read.json" 2>/dev/null
"$bench/permutation_crossover_bench" --benchmark_format=json >"$out/crossover.json" 2>/dev/null
"$bench/alignment_compute_bench" --benchmark_repetitions=3 --benchmark_format=json >"$out/compute.json" 2>/dev/null
ZELKA_BENCH_POPULATION=2000 "$bench/population_generation_bench" --benchmark_min_time=1 \
  --benchmark_format=json >"$out/generation.json" 2>/dev/null

echo "Running whole runs under /usr/bin/time..." >&2
build/release/bench/bench_write_pair 1 "$out/G.txt" "$out/H.txt" >/dev/null
whole_run() {  # whole_run NAME G H
  local name=$1 g=$2 h=$3
  (cd "$out" && /usr/bin/time -v "$OLDPWD/build/release/zelka" -G "$g" -H "$h" -o "$name" -m S3 -p 2000 \
    -e 0.5 -n "$generations" -f 0 -t "$jobs" >/dev/null 2>"$name.time")
}
whole_run synthetic "$out/G.txt" "$out/H.txt"
ppi=../shared/data/ppi
if [ -d "$ppi" ]; then
  # Real networks: edge lists whose first line may be a header; strip it.
  yeast=$(ls "$ppi" | grep -i yeast | head -n 1 || true)
  human=$(ls "$ppi" | grep -i human | head -n 1 || true)
  if [ -n "$yeast" ] && [ -n "$human" ]; then
    for f in "$yeast" "$human"; do
      awk 'NR == 1 && $1 !~ /^[A-Za-z0-9_.:-]+$/ { next } NR == 1 && tolower($0) ~ /protein|gene|source|node/ { next } { print }' \
        "$ppi/$f" >"$out/real_$f.txt"
    done
    whole_run yeast_human "$out/real_$yeast.txt" "$out/real_$human.txt"
  fi
fi

python3 - "$out" "$jobs" "$generations" <<'PY'
import json, os, re, sys
out, jobs, generations = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def load(name):
    with open(os.path.join(out, name)) as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}

def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale

rows = []
read = load("read.json")
for key, label in (("BM_ReadEdgeList", "read edge list"), ("BM_ReadSif", "read SIF"), ("BM_ReadGw", "read .gw")):
    for name, b in read.items():
        if name.startswith(key):
            rows.append((f"{label} ({int(b.get('vertices', 0))} V, {int(b.get('edges', 0))} E)", f"{ms(b):.1f} ms"))
            break
cross = load("crossover.json")
for name, b in cross.items():
    if name.startswith("BM_Crossover"):
        # BM_Crossover/<elements>/<0 plain, 1 in place>/<0 random parents, k: k exchanges apart>
        parts = name.split('/')
        kind = "in place" if parts[2] == "1" else "plain"
        parents = "random parents" if parts[3] == "0" else f"parents {parts[3]} exchanges apart"
        rows.append((f"one crossover ({kind}, {parents}), {parts[1]} elements", f"{ms(b) * 1000:.1f} us"))
comp = load("compute.json")
def median(prefix):
    for name, b in comp.items():
        if name == prefix + "_median":
            return ms(b) * 1000
    return next(ms(b) * 1000 for name, b in comp.items() if name == prefix)
fast = median("BM_alignment_compute")
composite = median("BM_alignment_compute_composite")
eigen = median("BM_alignment_compute_with_set_from_triplets")
rows.append(("one scoring, composite graph (setFromTriplets)", f"{eigen:.0f} us"))
rows.append(("one scoring, composite graph (own build)", f"{composite:.0f} us"))
rows.append(("one scoring, fast path (pair index)", f"{fast:.0f} us"))
rows.append(("  ratio setFromTriplets / fast", f"{eigen / fast:.1f}x"))
rows.append(("  ratio own composite / fast", f"{composite / fast:.1f}x"))
gen = load("generation.json")
t1 = next(ms(b) for n, b in gen.items() if n.startswith("BM_generation/1/"))
tn = [ms(b) for n, b in gen.items() if n.startswith(f"BM_generation/{jobs}/")]
rows.append(("one generation P=2000 E=1000, T=1", f"{t1:.1f} ms"))
if tn:
    rows.append((f"one generation P=2000 E=1000, T={jobs}", f"{tn[0]:.1f} ms"))
    rows.append((f"  speed-up (target {0.75 * jobs:.1f}x)", f"{t1 / tn[0]:.2f}x"))
for name in ("synthetic", "yeast_human"):
    path = os.path.join(out, name + ".time")
    if not os.path.exists(path):
        continue
    text = open(path).read()
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", text).group(1)
    status = re.search(r"Exit status: (\d+)", text).group(1)
    rows.append((f"whole run {name}, P=2000 n={generations} T={jobs}: peak RSS", f"{rss / 1024:.0f} MB"))
    rows.append((f"whole run {name}: wall time (exit {status})", wall))
width = max(len(r[0]) for r in rows)
print(f"{'measurement':<{width}}  value")
print(f"{'-' * width}  -----")
for label, value in rows:
    print(f"{label:<{width}}  {value}")
PY
