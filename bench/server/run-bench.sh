#!/usr/bin/env bash
# Bounded loopback load on brevantix-cloud with wrk: uploads, a year's records query and log-ins,
# on SQLite and (when it can be started here) PostgreSQL; then a log-in flood against the
# default rate limit. Not part of the test suite.
#   bench/server/run-bench.sh                 build dir build-server, 10 s per run
#   BUILD=dir DURATION=5s CONNECTIONS=16 bench/server/run-bench.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/bench/server
build=${BUILD:-$root/build-server}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-16}
wrk_threads=${WRK_THREADS:-4}
cloud=$build/apps/brevantix-cloud/brevantix-cloud
seed=$build/bench/server/bx_server_seed
micro=$build/bench/server/bx_server_bench
for bin in "$cloud" "$seed" "$micro"; do
  if [ ! -x "$bin" ]; then
    echo "missing $bin; build first: cmake --build $build --target brevantix-cloud bx_server_seed bx_server_bench" >&2
    exit 1
  fi
done
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }

work=$(mktemp -d /tmp/bxbench-XXXXXX)
server_pid=""
pg_bin=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  if [ -n "$pg_bin" ] && [ -f "$work/pg/data/postmaster.pid" ]; then
    as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi; }

# start_server DB [extra options]: sets $port and $server_pid.
start_server() {
  local db=$1; shift
  : > "$work/server.out"
  "$cloud" --db "$db" --listen 127.0.0.1:0 --static-dir "$work/static" --outbox "$work/outbox" \
    --threads $((connections * 2)) --no-access-log "$@" > "$work/server.out" 2>> "$work/server.log" &
  server_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$work/server.out")
    [ -n "$port" ] && curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && return 0
    sleep 0.1
  done
  echo "server did not start:" >&2; cat "$work/server.log" >&2; exit 1
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; server_pid=""; }

post() { curl -sf -X POST "http://127.0.0.1:$port$1" -H 'Content-Type: application/json' -d "$2"; }
# json_text KEY / json_number KEY: one member of a one-line JSON reply.
json_text() { sed -n "s/.*\"$1\":\"\([^\"]*\)\".*/\1/p"; }
json_number() { sed -n "s/.*\"$1\":\([0-9-]*\).*/\1/p"; }

# run_wrk NAME PATH SCRIPT: prints one result row and keeps wrk's output.
run_wrk() {
  local name=$1 path=$2 script=$3
  wrk -t"$wrk_threads" -c"$connections" -d"$duration" --latency -s "$script" "http://127.0.0.1:$port$path" \
    > "$work/wrk.txt"
  local rps p50 p99 total non2xx
  rps=$(awk '/Requests\/sec/ {print $2}' "$work/wrk.txt")
  p50=$(awk '$1 == "50%" {print $2}' "$work/wrk.txt")
  p99=$(awk '$1 == "99%" {print $2}' "$work/wrk.txt")
  total=$(awk '/requests in/ {print $1}' "$work/wrk.txt")
  non2xx=$(awk '/Non-2xx/ {print $5}' "$work/wrk.txt")
  printf '%-34s %10s req/s   p50 %9s   p99 %9s   %8s requests, %s non-2xx\n' \
    "$name" "$rps" "$p50" "$p99" "$total" "${non2xx:-0}"
  last_total=$total
  last_non2xx=${non2xx:-0}
}

# bench_engine LABEL DB
bench_engine() {
  local label=$1 db=$2
  local year_id now start
  year_id=$("$seed" --db "$db" --records 2000)
  start_server "$db" --login-limit 0
  local up_id
  up_id=$(post /gameSignIn '{"userName":"benchupload","phoneNumber":"","password":"benchpass","email":"","retrievalCode":""}' | json_text _id)

  # A short unmeasured run first: the database files grow to their working size.
  BX_USERID=$up_id wrk -t"$wrk_threads" -c"$connections" -d2s -s "$here/upload.lua" \
    "http://127.0.0.1:$port/gameAddSportData" > /dev/null
  BX_USERID=$up_id run_wrk "$label upload" /gameAddSportData "$here/upload.lua"
  local stored
  stored=$(post /gameGetSportData "{\"userid\":\"$up_id\",\"sportType\":\"Stepper\",\"timeRange\":\"year\",\"startTime\":0,\"endTime\":9223372036854775807}" | json_number affectedDocs)
  echo "    the query sees $stored stored records (it returns at most 20000)"

  now=$(($(date +%s) * 1000))
  start=$((now - 366 * 24 * 3600 * 1000))
  local query="{\"userid\":\"$year_id\",\"sportType\":\"Stepper\",\"timeRange\":\"year\",\"startTime\":$start,\"endTime\":$now}"
  echo "    year query returns $(post /gameGetSportData "$query" | json_number affectedDocs) records"
  BX_BODY=$query run_wrk "$label query (year, 2000 rows)" /gameGetSportData "$here/post.lua"

  BX_BODY='{"_id":"","userName":"benchyear","phoneNumber":"","password":"benchpass","email":"","retrievalCode":""}' \
    run_wrk "$label log-in (argon2id OWASP)" /gameLogIn "$here/post.lua"
  stop_server
}

echo "== micro benchmarks (one thread)"
"$micro" --benchmark_min_time=0.5 2>/dev/null | grep -E '^BM_'
echo
echo "== loopback load: wrk -t$wrk_threads -c$connections -d$duration, server with $((connections * 2)) threads, $(nproc) cores"
bench_engine "sqlite" "$work/bench.db"

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -n "$pg_bin" ] && [ -x "$pg_bin/initdb" ] && { [ "$(id -u)" != 0 ] || id nobody >/dev/null 2>&1; }; then
  mkdir -p "$work/pg/sock"
  [ "$(id -u)" = 0 ] && chown -R nobody "$work/pg" && chmod 755 "$work"
  if as_pg "$pg_bin/initdb" -D "$work/pg/data" -A trust -U postgres -E UTF8 --locale=C >/dev/null 2>&1 &&
     as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
       -o "-k $work/pg/sock -c listen_addresses='' -c max_connections=200" start >/dev/null; then
    as_pg "$pg_bin/createdb" -h "$work/pg/sock" -U postgres bench
    bench_engine "postgresql" "postgresql://postgres@/bench?host=$work/pg/sock"
  else
    echo "postgresql: could not start a cluster here, skipped"
  fi
else
  echo "postgresql: no server binaries, skipped"
fi

echo
echo "== log-in flood against the default limit (20 per minute per address)"
start_server "$work/bench.db"
BX_BODY='{"_id":"","userName":"benchyear","phoneNumber":"","password":"wrong-password","email":"","retrievalCode":""}' \
  run_wrk "flood of wrong log-ins" /gameLogIn "$here/post.lua"
echo "    $((last_total - last_non2xx)) of $last_total attempts reached the password check; the rest got 429"
stop_server
