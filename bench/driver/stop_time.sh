#!/usr/bin/env bash
# Stop time: how long a run takes from a SIGTERM to its end, the final files written. A --quality
# run (the polish) and a run of generations, each signalled REPEATS times a few seconds after the
# start, at T = nproc. Prints, per run, the phase the signal met, the seconds from the signal to the
# end of the process and the exit status.
# Usage: bench/driver/stop_time.sh SOURCE TARGET [REPEATS [THREADS]]   (defaults: 3 and nproc)
# For example bench/driver/stop_time.sh YeastNet.txt HumanNet.txt (both with a header line, which
# --skip-header skips). ZELKA names another binary to run.
set -euo pipefail
source_file=$(realpath "$1")
target_file=$(realpath "$2")
repeats=${3:-3}
threads=${4:-$(nproc)}
cd "$(dirname "$0")/../.."
if [ -z "${ZELKA:-}" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target zelka >/dev/null
  ZELKA=build/release/zelka
fi
zelka=$(cd "$(dirname "$ZELKA")" && pwd)/$(basename "$ZELKA")
work=build/stop_time
mkdir -p "$work"
cd "$work"

# stop_once PHASE WAIT OPTIONS...: starts a run, waits until its history shows PHASE ("polish" or
# "ga") and WAIT more seconds, sends SIGTERM and times the rest.
stop_once() {
  local phase=$1 wait=$2
  shift 2
  rm -f stop_* history.tsv
  "$zelka" -G "$source_file" -H "$target_file" --skip-header -o stop -m S3 -t "$threads" --no-progress \
    --history history.tsv "$@" >stop.out 2>stop.err &
  local pid=$!
  until [ -s history.tsv ] && awk -F '\t' -v p="$phase" 'NR > 2 && (p == "ga" || $9 == p) { found = 1 } END { exit !found }' history.tsv; do
    sleep 0.05
  done
  sleep "$wait"
  local signalled
  signalled=$(date +%s.%N)
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  local ended
  ended=$(date +%s.%N)
  [ -s stop_final_alignment.txt ] || echo "no final alignment" >&2
  printf '%-8s stop took %.3f s, status %d: %s\n' "$phase" "$(echo "$ended - $signalled" | bc)" "$status" \
    "$(grep -E '^(Stopped|Polish ended)' stop.err | tail -1)"
}

for ((k = 0; k < repeats; k++)); do
  stop_once polish 3 -p 50 -n 1000 --quality --time-limit 600
  stop_once ga 3 -p 200 -n 100000000 -f 0
done
