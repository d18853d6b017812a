#!/usr/bin/env bash
# Writes the golden record again: the replay lines of every shipped level played by the bot
# (levels 1-12 on seeds 1-5, the later ones on seeds 1-2, so that the golden test stays
# affordable in the sanitizer build), and of every shipped scenario. The golden test compares the game with these
# files; run this only when a change of play is intended, and say why in the commit.
# Usage: scripts/golden.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
game="${1:-build}/glimmerdale"
out=tests/golden/records
mkdir -p "$out"
rm -f "$out"/*.jsonl
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for f in content/Levels/Level_*.json; do
  n=$(basename "$f" .json); n=${n#Level_}
  seeds="1 2 3 4 5"
  if [ "$n" -gt 12 ]; then seeds="1 2"; fi
  for s in $seeds; do
    echo "{\"levelNum\": $n, \"seed\": $s, \"moves\": \"bot\"}" > "$tmp/s.json"
    "$game" --content content replay "$tmp/s.json" > "$out/level$n-seed$s.jsonl" 2>/dev/null
  done
done
for f in scenarios/*.json; do
  "$game" --content content replay "$f" > "$out/scenario-$(basename "$f" .json).jsonl" 2>/dev/null
done
echo "golden record: $(ls "$out" | wc -l) files in $out"
