#!/usr/bin/env bash
# Compares search settings by the quality they reach in one wall-clock budget:
#   bench/driver/quality.sh ZELKA G H SECONDS THREADS OUTDIR
# prints one row per setting (S3, EC, ICS and node correctness of the final alignment) and leaves
# each run's history in OUTDIR for scripts/plot-history.py.
#
# The quality targets of the --memetic preset on the yeast and human networks:
#   bench/driver/quality.sh --targets ZELKA YEAST HUMAN OUTDIR [SECONDS...]
# makes the known-answer pair (G = YEAST, H = YEAST with 10% random extra interactions, names kept,
# truth = identity, optimum S3 = |E(G)| / |E(H)|) with bench/search/known_pair.py, then runs the
# preset on yeast -> human and on the known-answer pair at T = 1 and T = nproc for each budget
# (default 60 and 300 seconds), and the curve over T = 1, 2, 4, 8, nproc at the first budget.
# Each row: pair, T, seconds, S3 and node correctness of the final alignment, and the load
# (uptime) when the run started; the machine may be shared.
set -euo pipefail

# row NAME PREFIX: the final measures of a run, with the load it ran under.
row() {
  awk -v name="$1" -v load="$3" '
    /^S3_score/ {s3 = $2} /^EC_score/ {ec = $2} /^ICS_score/ {ics = $2} /^node_correctness/ {nc = $2}
    END {printf "%-40s S3 %s  EC %s  ICS %s  NC %s  load %s\n", name, s3, ec, ics, nc, load}' "$2_final_stats.txt"
}
load() { uptime | sed 's/.*load average: //; s/,.*//'; }

if [ "${1:-}" = "--targets" ]; then
  shift
  if [ $# -lt 4 ]; then
    echo "usage: bench/driver/quality.sh --targets ZELKA YEAST HUMAN OUTDIR [SECONDS...]" >&2
    exit 2
  fi
  zelka=$(realpath "$1")
  yeast=$(realpath "$2")
  human=$(realpath "$3")
  out=$4
  shift 4
  budgets=("$@")
  [ ${#budgets[@]} -gt 0 ] || budgets=(60 300)
  here=$(cd "$(dirname "$0")/../.." && pwd)
  mkdir -p "$out"
  cd "$out"
  /usr/bin/python3 "$here/bench/search/known_pair.py" "$yeast" 10 1 known_g.txt known_h.txt
  cores=$(nproc)
  # preset PAIR T SECONDS: one run of the preset.
  preset() {
    local pair=$1 threads=$2 seconds=$3 g h
    if [ "$pair" = yeast_human ]; then g=$yeast; h=$human; else g=known_g.txt; h=known_h.txt; fi
    local name="${pair}_t${threads}_${seconds}s"
    local before
    before=$(load)
    "$zelka" -G "$g" -H "$h" -o "$name" -m S3 -p 50 -n 100000000 -f 0 -t "$threads" --seed 1 --no-progress \
      --memetic --time-limit "$seconds" --history "$name.tsv" >"$name.log" 2>&1
    row "$pair T=$threads ${seconds}s" "$name" "$before"
  }
  for seconds in "${budgets[@]}"; do
    for pair in yeast_human known; do
      for threads in 1 "$cores"; do preset "$pair" "$threads" "$seconds"; done
    done
  done
  echo "== the curve over T at ${budgets[0]} s"
  for pair in yeast_human known; do
    for threads in 1 2 4 8 "$cores"; do preset "$pair" "$threads" "${budgets[0]}"; done
  done
  exit 0
fi

if [ $# -ne 6 ]; then
  echo "usage: bench/driver/quality.sh ZELKA G H SECONDS THREADS OUTDIR" >&2
  echo "       bench/driver/quality.sh --targets ZELKA YEAST HUMAN OUTDIR [SECONDS...]" >&2
  exit 2
fi
zelka=$(realpath "$1")
g=$(realpath "$2")
h=$(realpath "$3")
budget=$4
threads=$5
out=$6
mkdir -p "$out"
cd "$out"

run() {  # run NAME OPTIONS...
  local name=$1
  shift
  local before
  before=$(load)
  "$zelka" -G "$g" -H "$h" -o "$name" -m S3 -n 100000000 -f 0 -t "$threads" --seed 7 --no-progress \
    --history "$name.tsv" "$@" >"$name.log" 2>&1
  row "$(printf '%-12s %s' "$name" "$*")" "$name" "$before"
}
run ga_2000 -p 2000 -e 0.5 --time-limit "$budget"
run ga_200 -p 200 -e 0.5 --time-limit "$budget"
run ls_200 -p 200 -e 0.5 --local-search 20 --time-limit "$budget"
run ls100_200 -p 200 -e 0.5 --local-search 100 --time-limit "$budget"
run memetic_200 -p 200 -e 0.5 --memetic --time-limit "$budget"
run memetic_50 -p 50 -e 0.5 --memetic --time-limit "$budget"
run polish_only -p 10 -e 0.5 -n 0 --polish "$budget"
