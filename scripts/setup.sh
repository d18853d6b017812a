#!/usr/bin/env bash
# Installs what building, running and testing the game needs, from Debian 12's packages.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  cmake clang-14 libclang-rt-14-dev lld g++ make pkg-config git
  clang-16 libclang-rt-16-dev   # the fuzz build (scripts/fuzz.sh) only
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev openssl
  libcpp-httplib-dev libcli11-dev libspdlog-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev
  xvfb xauth
  python3-distributed
  time                          # the benchmarks in bench/ time their runs with it
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
