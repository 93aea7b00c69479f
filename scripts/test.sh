#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: plainly, under AddressSanitizer with
# UndefinedBehaviorSanitizer, and the threaded code under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zelka_install_deps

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

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
run_suite build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKA_SANITIZE=address,undefined -DZELKA_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== ThreadSanitizer (threaded code)"
run_suite build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKA_SANITIZE=thread -DZELKA_BUILD_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j "$jobs" -L 'population|driver'

echo "== all tests passed"
