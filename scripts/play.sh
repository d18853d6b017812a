#!/usr/bin/env bash
# Installs what is missing, builds and starts the game. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Clang: GCC 12 destroys some temporaries of a co_await expression twice.
export CC=clang-14 CXX=clang++-14
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DGD_DEV_CONTENT=ON -DGD_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)" --target glimmerdale
# A development run: the developer keys (W wins, L loses, R restarts, ...) are on.
exec ./build/glimmerdale --dev "$@"
