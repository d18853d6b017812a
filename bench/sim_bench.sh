#!/usr/bin/env bash
# The simulator's figures: PLAYS plays (default 1000) of a 30-move level on a full 9 x 9
# field whose target is never reached (so every play makes its 30 moves, as turn_bench's
# level does), by `glimmerdale sim` on two cores, and for comparison the same plays as one
# `glimmerdale replay` process each, the way they were run before the simulator.
# Usage: bench/sim_bench.sh [BUILD_DIR] [PLAYS]    (default: build 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
game="$(realpath "${1:-build}")/glimmerdale"
plays="${2:-1000}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r content "$tmp/content"
cat > "$tmp/content/Levels/Level_1.json" <<'EOF'
{
  "_comment": "30 moves on a full 9 x 9 field; 999 red items are never collected.",
  "target": {"name": "CollectItems"},
  "limitType": "MOVES", "limit": 30, "colorLimit": 5,
  "subTargetsContainers": [{"targetTemplate": "Items/Item", "count": 999, "extraObject": "item_0"}],
  "fields": [{
    "cellDefaults": {"block": "EmptySquare", "direction": "down"},
    "legend": {"^": {"enterSquare": true}, ".": {}},
    "grid": ["^^^^^^^^^", ".........", ".........", ".........", ".........",
             ".........", ".........", ".........", "........."]
  }]
}
EOF
cores=0,1
echo "== glimmerdale sim: $plays plays, --jobs 2, taskset -c $cores"
/usr/bin/time -f "wall %e s, user %U s, sys %S s, peak resident %M KB (largest process)" \
  taskset -c "$cores" "$game" --content "$tmp/content" sim --level 1 --runs "$plays" --jobs 2 --seed 1 > "$tmp/report.txt"
cat "$tmp/report.txt"

# The old way: one process a play. A tenth of the plays is enough to see the cost.
few=$(( plays / 10 > 0 ? plays / 10 : 1 ))
echo "== $few plays as one replay process each, one after another, taskset -c 0"
start=$(date +%s.%N)
for s in $(seq 1 "$few"); do
  echo "{\"levelNum\": 1, \"seed\": $s, \"moves\": \"bot\"}" > "$tmp/s.json"
  taskset -c 0 "$game" --content "$tmp/content" replay "$tmp/s.json" > /dev/null 2>&1
done
end=$(date +%s.%N)
echo "$few replays: $(awk -v a="$start" -v b="$end" -v n="$few" 'BEGIN { printf "%.1f", (b - a) * 1000 / n }') ms a play"
echo "== the same $few plays in one sim process, taskset -c 0"
taskset -c 0 "$game" --content "$tmp/content" sim --level 1 --runs "$few" --jobs 1 --seed 1 > /dev/null
echo "== one process that starts and plays nothing (levels check), taskset -c 0"
/usr/bin/time -f "%e s" taskset -c 0 "$game" --content "$tmp/content" levels check > /dev/null
