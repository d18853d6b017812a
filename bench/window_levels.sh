#!/usr/bin/env bash
# Level after level in one window session: the game in its SDL window (the offscreen
# driver, no display needed) opens level 1, and for each level taps Play, makes four
# drags, wins with the developer key W and taps Next, 1,200 frames a level. Run once for
# FEW levels and once for MANY, it prints each run's peak resident memory and CPU per
# frame: a session that kept what earlier levels left would peak higher and walk more
# per frame in the longer run.
# Usage: bench/window_levels.sh [BUILD_DIR] [FEW] [MANY]    (default: build 5 38)
set -euo pipefail
cd "$(dirname "$0")/.."
game="$(realpath "${1:-build}")/glimmerdale"
few="${2:-5}"
many="${3:-38}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$many" > "$tmp/script.json" <<'PY'
import json, sys
events, frame = [], 20
for level in range(int(sys.argv[1])):
    events.append({"frame": frame, "do": "tap", "at": {"object": "MenuPlay/Play"}})
    for k in range(4):
        events.append({"frame": frame + 180 + 90 * k, "do": "drag", "at": {"cell": [2 + k % 3, 3]},
                       "to": {"cell": [3 + k % 3, 3]}, "frames": 8})
    events.append({"frame": frame + 560, "do": "key", "key": "W"})
    events.append({"frame": frame + 1000, "do": "tap", "at": {"object": "MenuComplete/Next"}})
    frame += 1200
print(json.dumps(events))
PY
for levels in "$few" "$many"; do
  frames=$((levels * 1200))
  rm -rf "$tmp/data"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy /usr/bin/time -o "$tmp/time" -f "%M %U %S" \
    "$game" --data "$tmp/data" --dev --level 1 --no-map --frames "$frames" --input-script "$tmp/script.json" \
    --screenshot-at "$((frames - 100)):$tmp/last.png" > "$tmp/log" 2>&1
  read -r peak user sys < "$tmp/time"
  awk -v l="$levels" -v f="$frames" -v p="$peak" -v u="$user" -v s="$sys" \
    'BEGIN { printf "%3d levels, %6d frames: peak resident %6.1f MB, CPU %.2f ms a frame\n", l, f, p / 1024, (u + s) * 1000 / f }'
done
