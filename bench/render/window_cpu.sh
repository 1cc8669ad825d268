#!/usr/bin/env bash
# CPU of the desktop app per presented frame under a private Xvfb, beside the renderer's own frame time measured
# in the same run: Plane War (moving) and the language screen (still, so nothing should be presented).
#   bench/render/window_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
seconds=${2:-5}
app=$build/apps/brevantix/brevantix
render_bench=$build/bench/render/bx_render_bench
pw_bench=$build/bench/app/games/play/render/bx_app_games_render_bench
for p in "$app" "$render_bench" "$pw_bench"; do
  [[ -x $p ]] || { echo "window_cpu: $p is not built" >&2; exit 2; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime SDL_AUDIODRIVER=dummy
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

ms() {  # benchmark binary, filter: prints the real time in ms of the first matching line
  "$1" --benchmark_filter="$2" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 && $1 ~ /BM_/ { gsub(/"/, "", $4); t = $4; u = $5; gsub(/"/, "", u);
      if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; printf "%.3f\n", t; exit }'
}
busy=$(ms "$render_bench" 'BM_BusyGameFrame/200/40$')
pw=$(ms "$pw_bench" 'BM_BusiestFrame/PlaneWar$')

run() {  # scene: prints the app's frame-stats line
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
    "$app" --data-dir "$home/data" --size 1280x720 --scene "$1" --frame-stats "$seconds" 2>/dev/null |
    grep '^frame stats:'
}
game=$(run PlaneWar)
still=$(run UI_LanguageSlect)
echo "render bench: busy 2D frame $busy ms, Plane War frame $pw ms"
echo "Plane War window: $game"
echo "still menu window: $still"
per=$(sed -n 's/.* \([0-9.]*\) ms per presented frame.*/\1/p' <<<"$game")
inapp=$(sed -n 's/.* \([0-9.]*\) ms of it in the renderer.*/\1/p' <<<"$game")
awk -v per="$per" -v pw="$pw" -v busy="$busy" -v inapp="$inapp" 'BEGIN {
  printf "Plane War CPU per presented frame: %.2f ms = %.1fx the Plane War render frame, %.1fx the busy frame, %.1fx the in-app render time (%.2f ms) (target <= 2x)\n",
    per, per / pw, per / busy, per / inapp, inapp }'
cpu=$(sed -n 's/.*CPU \([0-9.]*\) ms:.*/\1/p' <<<"$still")
awk -v cpu="$cpu" -v s="$seconds" 'BEGIN { printf "still menu: %.1f ms CPU per second (%.1f%% of a core)\n", cpu / s, cpu / s / 10 }'
