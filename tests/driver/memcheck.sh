#!/bin/sh
# One small end-to-end run under valgrind memcheck (no invalid access, no definite or indirect
# leak), then one refused run, whose unwinding must leak nothing either.
# Usage: memcheck.sh ZELKA [VALGRIND]. Exits 77 (skipped) when valgrind is not installed.
set -eu
zelka=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
valgrind=${2:-}
[ -n "$valgrind" ] || valgrind=$(command -v valgrind || true)
if [ -z "$valgrind" ] || [ ! -x "$valgrind" ]; then
  echo "valgrind not found: skipped"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

# G: a ring of 40 vertices with chords (SIF); H: a ring of 50 with other chords (edge list); a
# triples node matrix over both; the identity alignment as one member of the first generation.
i=0
while [ $i -lt 40 ]; do
  echo "v$i pp v$(((i + 1) % 40)) v$(((i + 5) % 40))"
  i=$((i + 1))
done >g.sif
i=0
while [ $i -lt 50 ]; do
  echo "v$i v$(((i + 1) % 50))"
  echo "v$i v$(((i + 3) % 50))"
  i=$((i + 1))
done >h.txt
g=0
while [ $g -lt 40 ]; do
  h=0
  while [ $h -lt 50 ]; do
    echo "v$g,v$h,0.$(((g * 7 + h * 3) % 10))"
    h=$((h + 1))
  done
  g=$((g + 1))
done >nodes.csv
i=0
while [ $i -lt 40 ]; do
  echo "v$i v$i"
  i=$((i + 1))
done >identity.txt
echo identity.txt >list.txt

memcheck() {  # memcheck ERROR_STATUS ARGS...
  status=$1
  shift
  "$valgrind" -q --error-exitcode="$status" --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect "$zelka" "$@" >out.log 2>err.log
}

echo "== a completed run: 2 worker threads, node matrix, initial population, periodic output"
rc=0
memcheck 1 -G g.sif -H h.txt -i list.txt -d nodes.csv -a 0.7 -o out -m S3 -p 12 -e 0.25 -n 6 -f 3 -t 2 || rc=$?
if [ $rc -ne 0 ] || [ ! -s out_final_visualize.sif ]; then
  cat err.log
  echo "memcheck of a completed run failed (status $rc)"
  exit 1
fi

echo "== a refused run: a nan similarity ends the run through the error path"
sed 's/^v3,v4,.*/v3,v4,nan/' nodes.csv >bad.csv
rc=0
memcheck 99 -G g.sif -H h.txt -i list.txt -d bad.csv -o refused -m EC -p 12 -n 2 -t 2 || rc=$?
if [ $rc -ne 1 ] || ! grep -q '^Error in matrix file (line = 155): bad.csv$' err.log; then
  cat err.log
  echo "memcheck of a refused run failed (status $rc, expected 1)"
  exit 1
fi
echo "memcheck: no invalid access and no leak"
