#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a normal build and one with
# AddressSanitizer and UndefinedBehaviorSanitizer (any sanitizer report fails the run).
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
