#!/usr/bin/env bash
# Fuzzes every reader of outside data for SECONDS each (default 5; the long run is
# `bash scripts/fuzz.sh 300`). The targets are libFuzzer programs with address and
# undefined-behaviour checks, built in build-fuzz/ with clang 16 (clang 14 cannot assemble
# the fuzzer's coverage of the game's coroutines) and only what they need (target
# fuzz_all: the engine layer, the game library and the targets). Each starts from its
# seeds in fuzz/corpus/<reader>/ and grows a working corpus in build-fuzz/corpus/<reader>/;
# an input that makes one fail is written to build-fuzz/artifacts/ and ends the run (add
# it to fuzz/corpus/<reader>/ once mended: the tests run it from then on).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
export CC=clang-16 CXX=clang++-16
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGD_FUZZ=ON -DGD_TESTS=OFF -DGD_BENCH=OFF -DGD_PCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_all
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p build-fuzz/artifacts
for seeds in fuzz/corpus/*/; do
  reader=$(basename "$seeds")
  work=build-fuzz/corpus/$reader
  mkdir -p "$work"
  log=build-fuzz/fuzz-$reader.log
  if ! build-fuzz/fuzz/fuzz_"$reader" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix=build-fuzz/artifacts/"$reader"- "$work" "$seeds" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz: $reader failed; the input is in build-fuzz/artifacts/"
    exit 1
  fi
  echo "fuzz: $reader: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -n 1), no crash"
done
