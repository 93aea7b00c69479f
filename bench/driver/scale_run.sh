#!/usr/bin/env bash
# Scale run: a generated G of 50,000 vertices / 1,000,000 edges (edge list) and H of 60,000 /
# 1,200,000 (SIF), aligned for a few generations with P = 50 at T = nproc. Prints the time to read
# both networks and build the first generation, the time per generation and the peak RSS
# (/usr/bin/time -v) of the whole run.
# Usage: bench/driver/scale_run.sh [GENERATIONS [THREADS]]   (defaults: 5 and nproc)
# The pair is generated once into build/scale/ and reused; ZELKA names another binary to run.
set -euo pipefail
cd "$(dirname "$0")/../.."
generations=${1:-5}
threads=${2:-$(nproc)}
work=build/scale
mkdir -p "$work"
if [ -z "${ZELKA:-}" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target zelka >/dev/null
  ZELKA=build/release/zelka
fi
zelka=$(cd "$(dirname "$ZELKA")" && pwd)/$(basename "$ZELKA")

if [ ! -s "$work/G.txt" ] || [ ! -s "$work/H.sif" ]; then
  echo "Generating the pair (about 10 s)..." >&2
  python3 bench/driver/scale_pair.py "$work/G.txt" "$work/H.sif"
fi

cd "$work"
rm -f run_* history.tsv
/usr/bin/time -v "$zelka" -G G.txt -H H.sif -o run -m S3 -p 50 -e 0.5 -n "$generations" -f 0 \
  -t "$threads" --seed 1 --history history.tsv --no-progress >run.out 2>run.time || {
  cat run.time
  echo "the scale run failed" >&2
  exit 1
}
grep '^Graph ' run.out
# history.tsv: a header, then generation and elapsed seconds since the start, from generation 0
# (the ranked first generation) on.
awk -F '\t' -v n="$generations" -v t="$threads" '
  NR == 2 { first = $2 }
  NR > 1 { last = $2; best = $3 }
  END {
    printf "threads %d, population 50, generations %d\n", t, n
    printf "reading both networks and ranking the first generation: %.2f s\n", first
    if (n > 0) printf "time per generation: %.3f s\n", (last - first) / n
    printf "best S3 after generation %d: %s\n", n, best
  }' history.tsv
awk -F ': ' '/Elapsed \(wall clock\)/ { print "whole run, wall clock: " $2 }
  /Maximum resident set size/ { printf "peak RSS: %.0f MB\n", $2 / 1024 }' run.time
