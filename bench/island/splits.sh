#!/usr/bin/env bash
# Island splits of one machine's cores: the same total cores as ranks x threads, one budget each,
# on yeast -> human and on a known-answer yeast pair (yeast onto yeast plus 10% random
# interactions, names kept, so node correctness measures the true alignment found).
#   bench/island/splits.sh BUILD_DIR PPI_DIR SECONDS OUTDIR [SPLIT...]
# SPLIT is RANKSxTHREADS (default: 1x15 3x5 5x3); ZELKA_ISLAND_OPTIONS adds options to every job
# (default --memetic), ZELKA_MIGRATE sets --migrate (default: zelka-mpi's own). Prints one row per
# pair and split: S3, EC, node correctness, meetings, bytes per meeting, the time of one meeting
# (reduction with its wait, and broadcast) and the share of the run spent in meetings; leaves every
# job's files and log in OUTDIR, where a second call reports finished jobs without running them.
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: bench/island/splits.sh BUILD_DIR PPI_DIR SECONDS OUTDIR [SPLIT...]" >&2
  exit 2
fi
build=$(realpath "$1")
ppi=$(realpath "$2")
budget=$3
out=$4
shift 4
splits=("$@")
[ ${#splits[@]} -eq 0 ] && splits=(1x15 3x5 5x3)
here=$(dirname "$(realpath "$0")")
read -r -a options <<<"${ZELKA_ISLAND_OPTIONS:---memetic}"
migrate=()
[ -n "${ZELKA_MIGRATE:-}" ] && migrate=(--migrate "$ZELKA_MIGRATE")
mkdir -p "$out"
cd "$out"

# The real networks without their header line, and the known-answer pair.
tail -n +2 "$ppi/YeastNet.txt" >yeast.txt
tail -n +2 "$ppi/HumanNet.txt" >human.txt
/usr/bin/python3 "$here/known_pair.py" "$ppi/YeastNet.txt" yeast_g.txt yeast_h.txt 0.10 7 >/dev/null

echo "uptime before: $(uptime)"
printf '%-12s %-6s %-9s %-9s %-9s %-8s %-8s %-12s %-12s %-8s\n' pair split S3 EC NC meetings bytes \
  reduce_ms bcast_ms share
for pair in yeast_human yeast_known; do
  case $pair in
    yeast_human) g=yeast.txt h=human.txt ;;
    yeast_known) g=yeast_g.txt h=yeast_h.txt ;;
  esac
  for split in "${splits[@]}"; do
    ranks=${split%x*}
    threads=${split#*x}
    name=${pair}_$split
    # A job already finished in OUTDIR is reported again rather than run again.
    grep -q '^Final alignment saved' "$name.log" 2>/dev/null ||
      mpirun --allow-run-as-root --oversubscribe --bind-to none -np "$ranks" "$build/zelka-mpi" \
      -G "$g" -H "$h" -o "$name" -m S3 -p 50 -n 100000000 -f 0 -t "$threads" --seed 7 --no-progress \
      --time-limit "$budget" "${migrate[@]}" "${options[@]}" >"$name.log" 2>&1
    "$build/zelka-eval" -G "$g" -H "$h" -A "${name}_final_alignment.txt" >"$name.eval" 2>/dev/null
    awk -v pair="$pair" -v layout="$split" '
      FILENAME ~ /\.eval$/ && $1 == "S3" {s3 = $2}
      FILENAME ~ /\.eval$/ && $1 == "EC" {ec = $2}
      FILENAME ~ /\.eval$/ && $1 == "node_correctness" {nc = $2}
      /^Islands:/ {meetings = $4; sub(",", "", meetings); bytes = $8}
      /^Island [0-9]+:/ {
        for (i = 1; i <= NF; ++i) {
          if ($i == "reduction") {v = $(i + 1); sub("s,", "", v); reduce += v}
          if ($i == "broadcast") {v = $(i + 1); sub("s", "", v); bcast += v}
          if ($i == "of") {v = $(i + 1); sub("s", "", v); total += v}
        }
        ranks += 1
      }
      END {
        per = meetings > 0 ? 1000 / (meetings * ranks) : 0
        printf "%-12s %-6s %-9s %-9s %-9s %-8s %-8s %-12.3f %-12.3f %.3f%%\n", pair, layout, s3, ec, nc, meetings,
          bytes, reduce * per, bcast * per, (total > 0 ? 100 * (reduce + bcast) / total : 0)
      }' "$name.eval" "$name.log"
  done
done
echo "uptime after: $(uptime)"
