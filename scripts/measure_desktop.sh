#!/usr/bin/env bash
# Measures this game and Debian's gweled side by side under one Xvfb server, with public
# tools only (/proc, xdotool, xwd): launch to first frame (the window shown with its
# first picture drawn), resident memory on the board, and CPU while standing idle on it.
# The game is measured on its later starts (its start-up cache filled by a first one).
# gweled, xdotool and xwd are installed for the measurement only; the game needs none.
# Usage: [LEVEL=2] [RUNS=3] [IDLE_SECONDS=10] scripts/measure_desktop.sh [GAME]   (default: build/glimmerdale)
set -eu  # no pipefail: the picture checks close their pipes early
cd "$(dirname "$0")/.."
game="${1:-build/glimmerdale}"
idle_seconds="${IDLE_SECONDS:-10}"
runs="${RUNS:-3}"
level="${LEVEL:-2}"  # level 1 has its tutorial's hand gliding all the time

need=()
for p in gweled xdotool x11-apps xvfb; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

tmp=$(mktemp -d)
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
export DISPLAY="$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done 2>/dev/null || sleep 1

now_ms() { date +%s%3N; }

# Waits until a visible window named $1 shows more than one colour; prints its id.
wait_drawn() {
  local id="" end=$(( $(now_ms) + 20000 ))
  while [ "$(now_ms)" -lt "$end" ]; do
    [ -z "$id" ] && id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$id" ] && xwd -silent -id "$id" 2>/dev/null | tail -c +2000 | head -c 200000 | od -An -tx4 -w4 -v |
        sort -u | head -2 | wc -l | grep -q 2; then
      echo "$id"; return 0
    fi
    sleep 0.005
  done
  return 1
}

rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
idle_cpu() {  # percent of one core over idle_seconds
  local a b
  a=$(cpu_ticks "$1"); sleep "$idle_seconds"; b=$(cpu_ticks "$1")
  awk -v d=$((b - a)) -v s="$idle_seconds" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", 100 * d / hz / s }'
}

# One run: start, first frame, bring up the board, settle, measure. Prints "ms rss cpu".
measure() {
  local name=$1; shift
  local start id pid first
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  id=$(wait_drawn "$name") || { echo "no window for $name" >&2; kill "$pid"; return 1; }
  first=$(( $(now_ms) - start ))
  if [ "$name" = Glimmerdale ]; then
    sleep 1
    # The level start's Play button (the window is 540 x 960 at scale 1).
    xdotool mousemove --window "$id" 270 710 click 1
  fi
  sleep 3
  echo "$first $(rss_mb "$pid") $(idle_cpu "$pid")"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

report() {
  local label=$1 file=$2
  printf "%-12s %8s ms %8s MB %8s %%\n" "$label" "$(cut -d' ' -f1 "$file" | median)" \
    "$(cut -d' ' -f2 "$file" | median)" "$(cut -d' ' -f3 "$file" | median)"
}

home="$tmp/home"; mkdir -p "$home/.config"
# No sound card under Xvfb: gweled's ALSA output goes to the null device (it aborts on a
# missing card); the game uses SDL's dummy audio driver.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$home/.asoundrc"
# The game makes its atlas and sounds at the first start of a build and reads them from
# the cache folder after that: one start to fill it, as any player's first start does.
HOME="$home" XDG_CACHE_HOME="$tmp/cache" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$game" --frames 2 --data "$tmp/warm" >/dev/null 2>&1 || true
for i in $(seq "$runs"); do
  HOME="$home" XDG_DATA_HOME="$tmp/data$i" XDG_CACHE_HOME="$tmp/cache" SDL_AUDIODRIVER=dummy \
    measure Glimmerdale "$game" --level "$level" --data "$tmp/gd$i" >>"$tmp/gd"
  HOME="$home" XDG_CONFIG_HOME="$tmp/config$i" measure Gweled /usr/games/gweled >>"$tmp/gw"
done
echo "median of $runs runs, idle CPU over ${idle_seconds} s on the board (Xvfb $display)"
printf "%-12s %11s %11s %10s\n" "" "first frame" "memory" "idle CPU"
report glimmerdale "$tmp/gd"
report gweled "$tmp/gw"
