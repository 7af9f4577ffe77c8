#!/usr/bin/env bash
# Local API throughput and tail latency under wrk, one request per connection, 16 connections:
# GET /api/v1/health and GET /api/v1/tasks over 1,000 tasks, against nginx serving static files
# of the same sizes with keep-alive off as the reference.
# Usage: bench/api/run.sh [seconds per run, default 10]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
duration=${1:-10}
connections=16
threads=4

need=()
command -v wrk >/dev/null || need+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx-light)
if [ ${#need[@]} -gt 0 ]; then
  apt-get install -y "${need[@]}" >/dev/null 2>&1 || { apt-get update >/dev/null && apt-get install -y "${need[@]}" >/dev/null; }
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_api_server >/dev/null

work=$(mktemp -d)
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

token=bench0123456789abcdef0123456789ab
mkdir -p "$work/data"
"$build/bench/api/bench_api_server" "$work/data" "$token" 1000 >"$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -n1 "$work/port")
api="http://127.0.0.1:$port"
auth="Authorization: Bearer $token"

# The reference files: the bodies the API answers, served by nginx.
mkdir -p "$work/www"
curl -s -H "$auth" "$api/api/v1/health" >"$work/www/health.json"
curl -s -H "$auth" "$api/api/v1/tasks" >"$work/www/tasks.json"
nginx_port=$((port == 65535 ? port - 1 : port + 1))
cat >"$work/nginx.conf" <<CONF
daemon off;
user root;
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_timeout 0;
  default_type application/json;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
CONF
"$nginx_bin" -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
nginx_pid=$!
sleep 0.5

# CPU time (user + system, in clock ticks) of the processes given, and of their children.
cpu_ticks() {
  local total=0 pid
  for pid in "$@" $(pgrep -P "$(IFS=,; echo "$*")" 2>/dev/null || true); do
    [ -r "/proc/$pid/stat" ] || continue
    total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat")))
  done
  echo "$total"
}
ticks_per_second=$(getconf CLK_TCK)

# One wrk run: prints "requests/s p99 cpu-µs-per-request" for the URL; the CPU time is the
# serving processes' own (the server, or nginx's master and workers), which the machine's load
# moves far less than the rates.
measure() {
  local url=$1 out before after
  shift
  before=$(cpu_ticks "$@")
  out=$(wrk -t"$threads" -c"$connections" -d"${duration}s" --latency -H "Connection: close" \
        -H "$auth" "$url")
  after=$(cpu_ticks "$@")
  if grep -q -E "Non-2xx|Socket errors" <<<"$out"; then
    echo "$out" | grep -E "Non-2xx|Socket errors" >&2
  fi
  local rate p99 count
  rate=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  count=$(awk '/requests in/ {print $1}' <<<"$out")
  awk -v r="$rate" -v p="$p99" -v t=$((after - before)) -v n="$count" -v hz="$ticks_per_second" \
    'BEGIN { printf "%s %s %.1f\n", r, p, (n > 0 ? t / hz * 1e6 / n : 0) }'
}

printf "%-34s %8s %12s %10s %12s\n" "target" "bytes" "requests/s" "p99" "cpu µs/req"
report() {
  local name=$1 url=$2 file=$3 key=$4
  shift 4
  read -r rate p99 cpu < <(measure "$url" "$@")
  printf "%-34s %8s %12s %10s %12s\n" "$name" "$(stat -c %s "$file")" "$rate" "$p99" "$cpu"
  echo "$rate" >"$work/rate-$key"
}
report "api GET /api/v1/health" "$api/api/v1/health" "$work/www/health.json" api-health \
  "$server_pid"
report "nginx static (health size)" "http://127.0.0.1:$nginx_port/health.json" \
  "$work/www/health.json" nginx-health "$nginx_pid"
report "api GET /api/v1/tasks (1000)" "$api/api/v1/tasks" "$work/www/tasks.json" api-tasks \
  "$server_pid"
report "nginx static (tasks size)" "http://127.0.0.1:$nginx_port/tasks.json" \
  "$work/www/tasks.json" nginx-tasks "$nginx_pid"
ratio() {
  awk -v a="$(cat "$work/rate-api-$1")" -v n="$(cat "$work/rate-nginx-$1")" -v name="$1" \
    'BEGIN { printf "%s / nginx: %.2f (goal: at least 0.50)\n", name, a / n }'
}
ratio health
ratio tasks
echo "p99 goals: health under 2 ms, tasks under 5 ms; load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
