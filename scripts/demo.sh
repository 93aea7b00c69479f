#!/usr/bin/env bash
# Installs what is missing, builds every program (zelka, zelka-eval, zelka-go-table, zelka-mpi
# when MPI is found, and the Python module) and aligns the example network pair in results/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zelka_install_deps

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target zelka-programs

results=results/demo
mkdir -p "$results"
zelka=build/release/zelka
source_net=examples/source.txt
target_net=examples/target.sif
settings=(-m S3 -p 600 -e 0.5 -t 2)
generations=1000

# One seed for the three runs, said once, so that the demo can be repeated run for run.
seed=${ZELKA_DEMO_SEED:-$(date +%s)}
echo "Seed: $seed (the three runs below use it; each run's output is in its .log file)"

# The random start alone (no generations), for comparison with the evolved alignment.
"$zelka" -G "$source_net" -H "$target_net" -o "$results/start" "${settings[@]}" -n 0 -f 0 --seed "$seed" \
  >"$results/start.log" 2>&1

echo "== aligning $source_net onto $target_net over $generations generations (the genetic algorithm)"
start_time=$SECONDS
"$zelka" -G "$source_net" -H "$target_net" -o "$results/demo" "${settings[@]}" -n "$generations" -f 10 \
  --seed "$seed" >"$results/demo.log" 2>&1
seconds=$((SECONDS - start_time))
[ "$seconds" -ge 1 ] || seconds=1
echo "finished in $seconds s"

# The --quality preset in the same wall time and threads: the first generation, then the parallel
# annealing search (the polish) on every thread.
echo "== the same pair with --quality for $seconds s"
"$zelka" -G "$source_net" -H "$target_net" -o "$results/quality" -m S3 -p 50 -e 0.5 -t 2 -n 100000000 -f 0 \
  --quality --time-limit "$seconds" --seed "$seed" --history "$results/quality_history.tsv" \
  --params "$results/quality.params" >"$results/quality.log" 2>&1

# The report of the --quality run, a page to open in a browser (with the Python package).
report=build/release/zelka-report
if [ -x "$report" ]; then
  "$report" "$results/quality" >/dev/null
fi

# score KEY FILE: the value of one line of a statistics block.
score() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }
echo
printf '%-18s %12s %12s %12s\n' "" "random start" "GA" "--quality"
for key in S3_score EC_score ICS_score node_correctness; do
  printf '%-18s %12s %12s %12s\n' "$key" "$(score "$key" "$results/start_final_stats.txt")" \
    "$(score "$key" "$results/demo_final_stats.txt")" "$(score "$key" "$results/quality_final_stats.txt")"
done
echo
echo "Result files in $results/:"
echo "  demo_final_stats.txt       statistics of the GA's best alignment"
echo "  demo_final_alignment.txt   the best alignment, one 'source target' pair per line"
echo "  demo_final_visualize.sif   the conserved common subgraph (open it in Cytoscape)"
echo "  demo_stats.txt             the statistics block after every $((generations / 10))th generation"
echo "  demo_S3_600_${generations}_<generation>.txt   the best alignment at those generations"
echo "  demo.log                   everything the run printed"
echo "  quality_final_*            the same three files of the --quality run (quality.log: its output)"
if [ -f "$results/quality_report.html" ]; then
  echo "  quality_report.html        the report of the --quality run: open it in a browser"
fi
echo "  start_final_*              the same of the random start (start.log)"
