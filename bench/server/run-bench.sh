#!/usr/bin/env bash
# Bounded loopback load on brevantix-cloud with wrk: uploads, a year's records query and log-ins,
# on SQLite and (when it can be started here) PostgreSQL; the same uploads and queries while SLOW
# slow clients (one byte a second each) hold connections open; then a log-in flood against the
# default rate limit. With BASELINE_BUILD (the build folder of an older version) the upload and
# query runs are repeated on that server in the same run and the ratios printed. The server runs
# on the cores in SERVER_CPUS. Not part of the test suite.
#   bench/server/run-bench.sh                 build dir build-server, 10 s per run
#   BUILD=dir DURATION=5s CONNECTIONS=16 SLOW=1000 BASELINE_BUILD=old/build bench/server/run-bench.sh
#   ONLY=operations bench/server/run-bench.sh  metrics and request log on/off, gzip on/off only
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/bench/server
build=${BUILD:-$root/build-server}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-16}
wrk_threads=${WRK_THREADS:-4}
slow_count=${SLOW:-1000}
server_cpus=${SERVER_CPUS:-0,1}
cloud=$build/apps/brevantix-cloud/brevantix-cloud
seed=$build/bench/server/bx_server_seed
micro=$build/bench/server/bx_server_bench
slow_clients=$build/bench/server/bx_slow_clients
baseline_cloud=""
if [ -n "${BASELINE_BUILD:-}" ]; then
  baseline_cloud=$BASELINE_BUILD/apps/brevantix-cloud/brevantix-cloud
  [ -x "$baseline_cloud" ] || { echo "missing $baseline_cloud" >&2; exit 1; }
fi
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$server_cpus")
for bin in "$cloud" "$seed" "$micro" "$slow_clients"; do
  if [ ! -x "$bin" ]; then
    echo "missing $bin; build first: cmake --build $build --target brevantix-cloud bx_server_seed bx_server_bench bx_slow_clients" >&2
    exit 1
  fi
done
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }

work=$(mktemp -d /tmp/bxbench-XXXXXX)
server_pid=""
slow_pid=""
pg_bin=""
cleanup() {
  [ -n "$slow_pid" ] && kill "$slow_pid" 2>/dev/null && wait "$slow_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  if [ -n "$pg_bin" ] && [ -f "$work/pg/data/postmaster.pid" ]; then
    as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

as_pg() { if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi; }

# start_server DB [extra options]: sets $port and $server_pid; $server_bin is the program.
server_bin=$cloud
# Connections do not hold this server's workers, so it does best with about two per core; the
# baseline (a thread per connection) needs one per connection and gets two.
server_threads() {
  if [ "$server_bin" = "$cloud" ]; then echo "${THREADS:-4}"; else echo $((connections * 2)); fi
}
start_server() {
  local db=$1; shift
  : > "$work/server.out"
  # The load comes from one account: its upload quota is lifted where the build has one.
  local quota=()
  if "$server_bin" --help 2>/dev/null | grep -q -- --uploads-per-minute; then
    quota=(--uploads-per-minute 0 --uploads-per-day 0)
  fi
  "${pin[@]}" "$server_bin" --db "$db" --listen 127.0.0.1:0 --static-dir "$work/static" --outbox "$work/outbox" \
    --threads "$(server_threads)" ${access_log_flag-"--no-access-log"} "${quota[@]}" "$@" > "$work/server.out" 2>> "$work/server.log" &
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
  last_rps=$rps
}

# with_slow_clients CMD...: runs CMD while $slow_count slow clients hold connections open.
with_slow_clients() {
  "$slow_clients" --port "$port" --connections "$slow_count" --seconds 3600 > "$work/slow.txt" 2> /dev/null &
  slow_pid=$!
  sleep 3
  "$@"
  kill "$slow_pid" 2>/dev/null; wait "$slow_pid" 2>/dev/null || true
  sed -i 's/^/    /' "$work/slow.txt"
  slow_pid=""
}

# probe_latency: a health check and a log-in, 10 times each from a fresh connection; slowest and median.
probe_latency() {
  local h l
  h=$(for _ in $(seq 10); do curl -s -o /dev/null -m 3 -w '%{time_total}\n' "http://127.0.0.1:$port/healthz" || true; done | sort -n)
  l=$(for _ in $(seq 10); do curl -s -o /dev/null -m 3 -w '%{time_total}\n' -X POST "http://127.0.0.1:$port/gameLogIn" \
        -d '{"userName":"benchslow1","password":"benchpass"}' || true; done | sort -n)
  printf '    health check: median %s ms, slowest %s ms; log-in: median %s ms, slowest %s ms (curl, 3 s cap)\n' \
    "$(echo "$h" | awk 'NR == 5 {printf "%.1f", $1 * 1000}')" "$(echo "$h" | awk 'END {printf "%.1f", $1 * 1000}')" \
    "$(echo "$l" | awk 'NR == 5 {printf "%.1f", $1 * 1000}')" "$(echo "$l" | awk 'END {printf "%.1f", $1 * 1000}')"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# bench_slow LABEL DB: uploads and year queries without, then with the slow clients, on $server_bin.
bench_slow() {
  local label=$1 db=$2
  local year_id now start up_id query
  year_id=$("$seed" --db "$db" --records 2000)
  start_server "$db" --login-limit 0
  up_id=$(post /gameSignIn '{"userName":"benchslow1","phoneNumber":"","password":"benchpass","email":"","retrievalCode":""}' | json_text _id)
  now=$(($(date +%s) * 1000))
  start=$((now - 366 * 24 * 3600 * 1000))
  query="{\"userid\":\"$year_id\",\"sportType\":\"Stepper\",\"timeRange\":\"year\",\"startTime\":$start,\"endTime\":$now}"
  BX_USERID=$up_id wrk -t"$wrk_threads" -c"$connections" -d2s -s "$here/upload.lua" \
    "http://127.0.0.1:$port/gameAddSportData" > /dev/null
  BX_USERID=$up_id run_wrk "$label upload" /gameAddSportData "$here/upload.lua"
  slow_up=$last_rps
  BX_BODY=$query run_wrk "$label query (year)" /gameGetSportData "$here/post.lua"
  slow_query=$last_rps
  probe_latency
  echo "    the same with $slow_count slow clients:"
  with_slow_clients probe_latency
  BX_USERID=$up_id with_slow_clients run_wrk "$label upload, $slow_count slow open" /gameAddSportData "$here/upload.lua"
  cat "$work/slow.txt"
  echo "    upload with slow clients / without: $(ratio "$last_rps" "$slow_up")"
  BX_BODY=$query with_slow_clients run_wrk "$label query, $slow_count slow open" /gameGetSportData "$here/post.lua"
  echo "    query with slow clients / without: $(ratio "$last_rps" "$slow_query")"
  stop_server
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

# bench_operations LABEL DB: uploads with the metrics endpoint and the request log on against both
# off, and the year query with and without gzip (rate, p99, bytes on the wire), in one run.
bench_operations() {
  local label=$1 db=$2
  local year_id now start up_id query off plain packed
  year_id=$("$seed" --db "$db" --records 2000)
  start_server "$db" --login-limit 0
  up_id=$(post /gameSignIn '{"userName":"benchops1","phoneNumber":"","password":"benchpass","email":"","retrievalCode":""}' | json_text _id)
  BX_USERID=$up_id wrk -t"$wrk_threads" -c"$connections" -d2s -s "$here/upload.lua" "http://127.0.0.1:$port/gameAddSportData" > /dev/null
  BX_USERID=$up_id run_wrk "$label upload, operations off" /gameAddSportData "$here/upload.lua"
  off=$last_rps
  now=$(($(date +%s) * 1000))
  start=$((now - 366 * 24 * 3600 * 1000))
  query="{\"userid\":\"$year_id\",\"sportType\":\"Stepper\",\"timeRange\":\"year\",\"startTime\":$start,\"endTime\":$now}"
  BX_BODY=$query run_wrk "$label query (year), identity" /gameGetSportData "$here/post.lua"
  local plain_rps=$last_rps
  plain=$(curl -s -o /dev/null -w '%{size_download}' -X POST "http://127.0.0.1:$port/gameGetSportData" -d "$query")
  packed=$(curl -s -o /dev/null -w '%{size_download}' -H 'Accept-Encoding: gzip' -X POST "http://127.0.0.1:$port/gameGetSportData" -d "$query")
  BX_GZIP=1 BX_BODY=$query run_wrk "$label query (year), gzip" /gameGetSportData "$here/post.lua"
  echo "    year reply: $plain bytes, $packed gzipped ($(ratio "$packed" "$plain") of it); rate gzip / identity: $(ratio "$last_rps" "$plain_rps")"
  stop_server
  # The request log goes to a file as it would to the journal or a log collector.
  access_log_flag="" start_server "$db" --login-limit 0 --metrics-listen 127.0.0.1:0
  BX_USERID=$up_id wrk -t"$wrk_threads" -c"$connections" -d2s -s "$here/upload.lua" "http://127.0.0.1:$port/gameAddSportData" > /dev/null
  BX_USERID=$up_id run_wrk "$label upload, metrics and log on" /gameAddSportData "$here/upload.lua"
  echo "    upload with metrics and request log / without: $(ratio "$last_rps" "$off") (target >= 0.90)"
  stop_server
}

echo "== operations: metrics and request log, gzip replies (server on cores $server_cpus)"
bench_operations "sqlite" "$work/ops.db"
echo
# ONLY=operations: this section alone.
[ "${ONLY:-}" = operations ] && exit 0

echo "== slow clients: $slow_count connections sending a byte a second, server on cores $server_cpus"
bench_slow "sqlite" "$work/slow.db"
new_up=$slow_up new_query=$slow_query
if [ -n "$baseline_cloud" ]; then
  server_bin=$baseline_cloud
  bench_slow "baseline sqlite" "$work/slow-baseline.db"
  server_bin=$cloud
  echo "    this server / baseline, undisturbed: upload $(ratio "$new_up" "$slow_up"), year query $(ratio "$new_query" "$slow_query")"
fi
echo

echo "== micro benchmarks (one thread)"
"$micro" --benchmark_min_time=0.5 2>/dev/null | grep -E '^BM_'
echo
echo "== loopback load: wrk -t$wrk_threads -c$connections -d$duration, server with $(server_threads) workers on cores $server_cpus"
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
