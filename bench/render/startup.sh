#!/usr/bin/env bash
# Start-up of brevantix to its first painted frame, under a private Xvfb: prints each run and the median.
#   bench/render/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-10}
app=$build/apps/brevantix/brevantix
[[ -x $app ]] || { echo "startup: $app is not built (cmake --build $build --target brevantix)" >&2; exit 2; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/runtime GSK_RENDERER=cairo SDL_AUDIODRIVER=dummy
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  app=$1 runs=$2 home=$3
  "$app" --data-dir "$home/data" --scene demo --capture "$home/warm.png" >/dev/null 2>&1  # warm the font cache
  for i in $(seq "$runs"); do
    "$app" --data-dir "$home/data" --scene demo --time-first-frame --capture "$home/s.png" 2>/dev/null |
      sed -n "s/^first frame painted after \([0-9.]*\) ms$/\1/p"
  done' _ "$app" "$runs" "$home" | grep -E '^[0-9.]+$' | sort -n | awk '{ v[NR] = $1; printf "run: %s ms\n", $1 }
    END { if (NR) printf "median: %s ms over %d runs (target < 500 ms)\n", v[int((NR + 1) / 2)], NR }'
