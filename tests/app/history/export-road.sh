#!/usr/bin/env bash
# A new user's first plays on the road, then exported from the runner: the FIT SDK reads each file with its
# seconds, and each format writes what it should.
#   export-road.sh BREVANTIX_PLAY BUILD_DIR
set -euo pipefail
play=$1 build=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
"$play" --scene road --seconds 200 --data-dir "$work/app" >"$work/road.log" 2>&1 || { cat "$work/road.log"; exit 1; }
for f in fit tcx csv; do
  "$play" --data-dir "$work/app" --export "$work/$f" --format "$f" --from 2000-01-01 --to 2999-12-31 2>/dev/null |
    tee "$work/$f.log"
  grep -q "^exported 1 play(s) to" "$work/$f.log"
done
test -f "$work/csv/plays.csv"
# Dates that are not days, a period that ends before it starts and an unknown format are refused, writing nothing.
for bad in "--format fit --from 2027-02-30" "--format fit --to 27-1-1" "--format csv --from 2027-03-02 --to 2027-03-01" \
           "--format gpx"; do
  set +e
  # shellcheck disable=SC2086
  "$play" --data-dir "$work/app" --export "$work/bad" $bad >/dev/null 2>&1
  rc=$?
  set -e
  [[ $rc -eq 2 ]] || { echo "export $bad: exit $rc, expected 2"; exit 1; }
done
[[ ! -e "$work/bad" ]] || { echo "a refused export wrote $work/bad"; exit 1; }
gpsbabel -i gtrnctr -f "$work"/tcx/*.tcx -o gpx -F /dev/null
node "$here/fit_decode.mjs" "$build/fitsdk" "$work"/fit/*.fit >"$work/fit.json"
node -e '
  const [f] = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const m = f.messages;
  if (!f.isFit || !f.integrity || f.errors.length) throw new Error("not a clean FIT file: " + f.errors);
  if (!(m.recordMesgs.length > 30)) throw new Error("too few seconds: " + m.recordMesgs.length);
  if (m.sessionMesgs[0].sport !== "fitnessEquipment") throw new Error("sport " + m.sessionMesgs[0].sport);
  console.log("fit: " + m.recordMesgs.length + " seconds, " + m.lapMesgs.length + " laps");
' "$work/fit.json"
