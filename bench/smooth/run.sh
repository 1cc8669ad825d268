#!/usr/bin/env bash
# The smoothness benchmarks, each a ratio against a baseline measured in the same run: frame repeats and
# interpolation error of a scripted Plane War play, a still UI tick against a game tick (in process), and, under
# a private Xvfb and session bus, a still menu's CPU against a bare GTK window, CPU per presented frame against a
# plain X11 presenter, the first frame against a bare GTK window and the runner's start against a hello program.
#   bench/smooth/run.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
for p in bench/smooth/bx_smooth_bench bench/smooth/desktop/bx_desktop_bench; do
  [[ -x $build/$p ]] || { echo "smooth: $build/$p is not built (cmake --build $build)" >&2; exit 2; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache
export XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/runtime GSK_RENDERER=cairo SDL_AUDIODRIVER=dummy TMPDIR=$home
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
echo "== in process"
"$build/bench/smooth/bx_smooth_bench"
echo "== desktop (Xvfb)"
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" "$build/bench/smooth/desktop/bx_desktop_bench"
