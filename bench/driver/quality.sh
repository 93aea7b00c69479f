#!/usr/bin/env bash
# Compares search settings by the quality they reach in one wall-clock budget:
# bench/driver/quality.sh ZELKA G H SECONDS THREADS OUTDIR
# Prints one row per setting (S3, EC, ICS of the final alignment, generations run) and leaves each
# run's history in OUTDIR for scripts/plot-history.py.
set -euo pipefail
if [ $# -ne 6 ]; then
  echo "usage: bench/driver/quality.sh ZELKA G H SECONDS THREADS OUTDIR" >&2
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
  "$zelka" -G "$g" -H "$h" -o "$name" -m S3 -n 100000000 -f 0 -t "$threads" --seed 7 --no-progress \
    --history "$name.tsv" "$@" >"$name.log" 2>&1
  awk -v name="$name" -v opts="$*" '
    /^S3_score/ {s3 = $2} /^EC_score/ {ec = $2} /^ICS_score/ {ics = $2}
    END {printf "%-12s %-44s S3 %s  EC %s  ICS %s\n", name, opts, s3, ec, ics}' "${name}_final_stats.txt"
}
run ga_2000 -p 2000 -e 0.5 --time-limit "$budget"
run ga_200 -p 200 -e 0.5 --time-limit "$budget"
run ls_200 -p 200 -e 0.5 --local-search 20 --time-limit "$budget"
run ls100_200 -p 200 -e 0.5 --local-search 100 --time-limit "$budget"
run memetic_200 -p 200 -e 0.5 --memetic --time-limit "$budget"
run memetic_50 -p 50 -e 0.5 --memetic --time-limit "$budget"
run polish_only -p 10 -e 0.5 -n 0 --polish "$budget"
for f in *.tsv; do printf '%s generations %s\n' "$f" "$(($(wc -l <"$f") - 2))"; done
