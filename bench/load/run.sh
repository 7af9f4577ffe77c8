#!/usr/bin/env bash
# A burst of agents against the real application: 200 clients (a connection per request) for 60 s
# sending creates with a subtask (35 %), title updates (20 %), focus-state toggles (15 %) and
# task-list reads (30 %), each waiting at most 3 s for its answer as `orvane cli` does. Prints the
# acknowledgements against the stored rows (no acknowledged write may be missing), p50 and p99
# per kind, and the application's RSS and threads before the burst, at its peak and 30 s after.
# The clients are driven by load_driver, a lean generator on one thread, whose own CPU time is
# printed beside the figures; the same driver against its stand-in API (which answers at once with
# answers of the application's size) for 10 s gives the generator's and the loopback's own share
# of a request. The machine's load average is printed beside the wall times.
# Usage: bench/load/run.sh [clients, 200 by default] [seconds, 60 by default] [seconds after, 30]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/desktop_app.sh"

clients=${1:-200}
seconds=${2:-60}
after=${3:-30}
need_packages xvfb sqlite3 nodejs
build_release
cmake --build "$bench_root/build/release" --target load_driver >/dev/null
driver="$bench_root/build/release/bench/load/load_driver"
start_xvfb
new_data_folder load
start_app "$bench_work/app.err"
sleep 8  # past the page's first snapshot and the start-up maintenance

# rss_threads: the application process's resident memory (MB) and thread count.
rss_threads() {
    awk '/^VmRSS:/ { rss = $2 } /^Threads:/ { threads = $2 } END { printf "%d %d\n", rss / 1024, threads }' \
        "/proc/$app_pid/status"
}
read -r rss_before threads_before < <(rss_threads)

# Samples the peak every half second until the stop file appears.
sample_peak() {
    local stop=$1 peak_rss=0 peak_threads=0 rss threads
    while [[ ! -e "$stop" ]]; do
        read -r rss threads < <(rss_threads)
        ((rss > peak_rss)) && peak_rss=$rss
        ((threads > peak_threads)) && peak_threads=$threads
        sleep 0.5
    done
    echo "$peak_rss $peak_threads"
}
rm -f "$bench_work/stop"
sample_peak "$bench_work/stop" > "$bench_work/peak" &
sampler=$!
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
"$driver" run "$data_dir/api.json" "$clients" "$seconds" > "$bench_work/load.json"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
touch "$bench_work/stop"
wait "$sampler"
read -r rss_peak threads_peak < "$bench_work/peak"
sleep "$after"
read -r rss_after threads_after < <(rss_threads)

# The generator's own share: the same clients against the stand-in for 10 s.
mkdir -p "$bench_work/standin"
"$driver" standin "$bench_work/standin" &
standin_pid=$!
for _ in $(seq 50); do [[ -s "$bench_work/standin/api.json" ]] && break; sleep 0.1; done
"$driver" run "$bench_work/standin/api.json" "$clients" 10 > "$bench_work/standin.json"
kill "$standin_pid" 2>/dev/null || true
wait "$standin_pid" 2>/dev/null || true

sqlite3 -separator $'\t' "file:$data_dir/velloran.db?mode=ro" \
    "SELECT id, title, focus_state FROM tasks WHERE title LIKE 'Load %'" > "$bench_work/rows.tsv"
node "$bench_root/bench/load/check.mjs" "$bench_work/load.json" "$bench_work/rows.tsv" > "$bench_work/check.json"

node --input-type=module - "$bench_work/load.json" "$bench_work/check.json" "$bench_work/standin.json" \
    "$load_before" "$load_after" <<'JS'
import { readFileSync } from "node:fs";
const [loadPath, checkPath, standinPath, loadBefore, loadAfter] = process.argv.slice(2);
const load = JSON.parse(readFileSync(loadPath, "utf8"));
const check = JSON.parse(readFileSync(checkPath, "utf8"));
const standin = JSON.parse(readFileSync(standinPath, "utf8"));
const ms = (value) => (value === null ? "-" : value.toFixed(1));
const cpu = (run) =>
  `${run.generatorCpuSeconds.toFixed(1)} s CPU (${((100 * run.generatorCpuSeconds) / run.wallSeconds).toFixed(0)} % of one core)`;
console.log(
  `${load.requestsPerSecond.toFixed(0)} requests/s over ${load.wallSeconds.toFixed(1)} s; ` +
    `load average ${loadBefore} before, ${loadAfter} at the end`,
);
console.log(`generator: ${load.threads} thread, ${cpu(load)}`);
console.log("kind      sent   acked   p50 ms   p99 ms   max ms  failures");
for (const [kind, entry] of Object.entries(load.kinds)) {
  const failures = Object.entries(entry.failures).map(([cause, n]) => `${cause} ${n}`).join(", ") || "-";
  console.log(
    `${kind.padEnd(7)} ${String(entry.sent).padStart(6)} ${String(entry.acked).padStart(7)} ${ms(entry.p50).padStart(8)} ${ms(entry.p99).padStart(8)} ${ms(entry.max).padStart(8)}  ${failures}`,
  );
}
const standinKinds = Object.values(standin.kinds);
const standinP50 = Math.max(...standinKinds.map((entry) => entry.p50 ?? 0));
console.log(
  `generator against an instant stand-in: ${standin.requestsPerSecond.toFixed(0)} requests/s, ` +
    `p50 at most ${ms(standinP50)} ms per kind, ${cpu(standin)}`,
);
console.log(
  `acknowledged creates ${check.acknowledgedCreates}, stored ${check.storedLoadTasks}; ` +
    `missing ${check.missing}, wrong titles ${check.wrongTitles}, wrong focus states ${check.wrongFocusStates}, ` +
    `stored without an answer ${check.storedWithoutAnswer}`,
);
JS
printf '%-22s %8s %8s\n' "application process" "RSS MB" threads
printf '%-22s %8s %8s\n' "before the burst" "$rss_before" "$threads_before"
printf '%-22s %8s %8s\n' "peak" "$rss_peak" "$threads_peak"
printf '%-22s %8s %8s\n' "${after} s after" "$rss_after" "$threads_after"
