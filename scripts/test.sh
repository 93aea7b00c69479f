#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: plainly, under AddressSanitizer with
# UndefinedBehaviorSanitizer, and the threaded code under ThreadSanitizer (the full suite that CI
# runs). scripts/test.sh --quick builds the one plain tree and runs its tests only, for the edit loop.
# The tests labelled mpi start zelka-mpi jobs with mpirun (as root too); they run in the plain and
# the AddressSanitizer suites.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case "${1:-}" in
  --quick) quick=true ;;
  "") ;;
  *)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac
source scripts/deps.sh
if $quick; then zelka_install_deps; else zelka_install_deps fuzz; fi

jobs=$(nproc)
run_suite() {  # run_suite DIR [cmake args...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
}

echo "== plain build and tests"
run_suite build/release -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build/release --output-on-failure -j "$jobs"
if $quick; then
  echo "== plain tests passed (quick lane: no sanitizer or fuzz runs)"
  exit 0
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
run_suite build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKA_SANITIZE=address,undefined -DZELKA_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== ThreadSanitizer (threaded code)"
run_suite build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKA_SANITIZE=thread -DZELKA_BUILD_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L 'common|population|driver|search|multi'

echo "== fuzz smoke run of every reader"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELKA_FUZZ=ON -DZELKA_SANITIZE=address,undefined -DZELKA_BUILD_TESTS=OFF -DZELKA_BUILD_BENCH=OFF \
  -DZELKA_MPI=OFF
cmake --build build/fuzz -j "$jobs"
for target in gw sif edge_list triples matrix alignment population similarity truth go; do
  scratch=$(mktemp -d)
  build/fuzz/fuzz/fuzz_$target -max_total_time=5 -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$scratch/" "$scratch" "fuzz/corpus/$target" 2>"$scratch.log" || {
    tail -n 40 "$scratch.log"
    echo "fuzz smoke run of $target failed"
    exit 1
  }
  rm -rf "$scratch" "$scratch.log"
  echo "fuzz_$target: ok"
done

echo "== all tests passed"
