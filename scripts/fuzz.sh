#!/usr/bin/env bash
# Fuzzes one reader: scripts/fuzz.sh TARGET SECONDS
# TARGET is one of: gw sif edge_list triples matrix alignment population similarity.
# New inputs go to build/fuzz/corpus/TARGET (the committed seeds in fuzz/corpus stay as they are);
# crashes, leaks and hangs are written to build/fuzz/artifacts/TARGET/. The targets send what the
# readers print to /dev/null and keep libFuzzer's and the sanitizers' reports on standard error.
# To replay one finding: build/fuzz/fuzz/fuzz_TARGET build/fuzz/artifacts/TARGET/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2
  exit 2
fi
target=$1
seconds=$2
case $target in
  gw | sif | edge_list | triples | matrix | alignment | population | similarity) ;;
  *)
    echo "unknown target: $target (gw sif edge_list triples matrix alignment population similarity)" >&2
    exit 2
    ;;
esac
case $seconds in
  '' | *[!0-9]*)
    echo "SECONDS must be a whole number: $seconds" >&2
    exit 2
    ;;
esac
source scripts/deps.sh
zelka_install_deps fuzz

cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELKA_FUZZ=ON -DZELKA_SANITIZE=address,undefined -DZELKA_BUILD_TESTS=OFF -DZELKA_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz --target "fuzz_$target"

mkdir -p "build/fuzz/corpus/$target" "build/fuzz/artifacts/$target"
exec "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -artifact_prefix="build/fuzz/artifacts/$target/" \
  "build/fuzz/corpus/$target" "fuzz/corpus/$target"
