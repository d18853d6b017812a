#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a normal build and one with
# AddressSanitizer and UndefinedBehaviorSanitizer (any sanitizer report fails the run).
# Then two small builds of their own: the fuzz targets, each fuzzed for a few seconds
# (scripts/fuzz.sh), and the HTTP worker's tests under ThreadSanitizer (any report fails).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Clang: GCC 12 destroys some temporaries of a co_await expression twice.
export CC=clang-14 CXX=clang++-14
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DGD_DEV_CONTENT=ON -DGD_WERROR=ON -DGD_TESTS=ON -DGD_BENCH=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DGD_SANITIZE=ON -DGD_TESTS=ON -DGD_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++-14 -DGD_DEV_CONTENT=ON -DGD_WERROR=ON
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 900)

# Fuzzing: every reader for a few seconds (the long run is `bash scripts/fuzz.sh 300`).
bash scripts/fuzz.sh 3

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGD_TSAN=ON -DGD_TESTS=OFF -DGD_BENCH=OFF -DGD_PCH=OFF -DCMAKE_CXX_COMPILER=clang++-14 -DGD_WERROR=ON
cmake --build build-tsan -j"$jobs" --target tsan_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
(cd build-tsan && ctest --output-on-failure -j"$jobs" --timeout 600)
