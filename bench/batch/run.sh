#!/usr/bin/env bash
# A batch of tasks through `orvane cli batch-add --stdin` against the running application: the
# CLI's wall time and exit status (its receive limit is 3 s), the tasks stored, and the longest
# a single `orvane cli add` waited while the batch ran (the store lock is held by the batch), and
# the share of a core the application's processes use in the 10 s after the answer, while the
# pages take in one event per task (before the batch, for comparison).
# Usage: bench/batch/run.sh [task count, 16000 by default] [repetitions, 3 by default]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/desktop_app.sh"

count=${1:-16000}
repetitions=${2:-3}
need_packages xvfb sqlite3
build_release
start_xvfb
write_batch "$bench_work/batch.json" "$count"
echo "batch of $count tasks: $(wc -c < "$bench_work/batch.json") bytes of JSON"

now_ms() { date +%s%3N; }

# Adds single tasks one after another until the stop file appears; prints the longest wait (ms)
# and how many adds were made.
probe_adds() {
    local stop=$1 longest=0 made=0 begin took
    while [[ ! -e "$stop" ]]; do
        begin=$(now_ms)
        "$binary" cli add "probe $made" > /dev/null || echo "probe add failed" >&2
        took=$(($(now_ms) - begin))
        ((took > longest)) && longest=$took
        made=$((made + 1))
    done
    echo "$longest $made"
}

printf '%3s %10s %6s %8s %12s %8s %10s %10s\n' run "CLI ms" status stored "probe max ms" probes \
    "CPU before" "CPU after"
for run in $(seq "$repetitions"); do
    new_data_folder "batch-$run"
    start_app "$bench_work/app-$run.err"
    sleep 3  # past the page's first snapshot
    before_cpu=$(cpu_percent 5)
    rm -f "$bench_work/stop"
    probe_adds "$bench_work/stop" > "$bench_work/probe" &
    probe_pid=$!
    begin=$(now_ms)
    status=0
    "$binary" cli batch-add --stdin < "$bench_work/batch.json" > "$bench_work/out-$run" 2>&1 \
        || status=$?
    took=$(($(now_ms) - begin))
    touch "$bench_work/stop"
    wait "$probe_pid"
    after_cpu=$(cpu_percent 10)
    read -r longest probes < "$bench_work/probe"
    stored=$(sqlite3 "$data_dir/velloran.db" \
        "SELECT COUNT(*) FROM tasks WHERE title LIKE 'Benchmark task %'")
    printf '%3s %10s %6s %8s %12s %8s %9s%% %9s%%\n' "$run" "$took" "$status" "$stored" "$longest" \
        "$probes" "$before_cpu" "$after_cpu"
    ((status == 0)) || head -c 300 "$bench_work/out-$run" >&2
    stop_app
done
