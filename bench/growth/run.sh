#!/usr/bin/env bash
# How the agents' road grows with the store: one running application (release build, private X
# server) filled by batches to 100, 1,000, 10,000 and 100,000 tasks, and at each size
# - the list route: GET /api/v1/tasks by a lean driver, one connection a request (median);
# - `orvane cli list` and `orvane cli list --json` (hyperfine medians);
# - one MCP list_tasks call in a running `orvane mcp` session (median);
# - the page's snapshot reload: get_snapshot as the desktop's command reads it beside the writer,
#   with the record's text that goes to the page (median).
# The first 100 tasks (with the first start's samples) are today's plan; the others lie on later
# days past the week the plan shows,
# as a store that grows over months holds them: the lists carry them all, the plan does not.
# Each figure is also given per task (the time less that of a request for an empty list, divided
# by the tasks), which stays flat when the cost grows with the tasks alone.
# Usage: bench/growth/run.sh [sizes...]   (default: 100 1000 10000 100000)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/desktop_app.sh"

sizes=("$@")
((${#sizes[@]})) || sizes=(100 1000 10000 100000)
need_packages xvfb hyperfine sqlite3
build_release
cmake -S "$bench_root" -B "$bench_root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORVANE_TESTS=OFF >/dev/null
cmake --build "$bench_root/build/bench" --target client_driver snapshot_reads >/dev/null
driver="$bench_root/build/bench/bench/cli/client_driver"
snapshots="$bench_root/build/bench/bench/db/snapshot_reads"

start_xvfb
new_data_folder growth
start_app "$bench_work/app.err"
sleep 3  # past the page's first snapshot
today=$(date +%F)

# add_tasks <from> <to>: tasks from..to-1 in batches of 500. A batch whose answer comes after the
# client's receive limit (a very busy machine) is stored all the same: the count (which also holds
# the first start's few sample tasks) is checked once all are sent.
add_tasks() {
    local first=$1 last=$2 step
    for ((step = first; step < last; step += 500)); do
        node -e '
const [a, b, today] = [+process.argv[1], +process.argv[2], process.argv[3]];
const day = (offset) => new Date(Date.parse(today + "T12:00:00Z") + offset * 864e5).toISOString().slice(0, 10);
const tasks = [];
for (let i = a; i < b; i++) {
  const task = { title: `Growth task ${i}: review the change set`, priority: `P${i % 4}`, estimatedMin: 15 + (i % 60) };
  if (i >= 100) task.scheduledDate = day(8 + (i % 2000));
  if (i % 4 === 0) task.subtasks = ["read the diff", "write the notes"];
  tasks.push(task);
}
console.log(JSON.stringify({ tasks }));' "$step" "$((step + 500 < last ? step + 500 : last))" "$today" |
            "$binary" cli batch-add --stdin > /dev/null || true
    done
    # Counted in the store itself: the first list after a large batch may take longer to build
    # than the client waits on a busy machine.
    local held
    held=$(sqlite3 "file:$data_dir/velloran.db?mode=ro" "SELECT COUNT(*) FROM tasks")
    ((held >= last)) || { echo "the application holds $held tasks, fewer than $last" >&2; exit 1; }
}

# median_ms <runs> <command...>: hyperfine's median in milliseconds.
median_ms() {
    local runs=$1
    shift
    hyperfine -N --warmup 2 --runs "$runs" --export-json "$bench_work/h.json" "$@" > /dev/null 2>&1
    node -e 'console.log((require(process.argv[1]).results[0].median * 1000).toFixed(2))' \
        "$bench_work/h.json"
}

field() { node -e 'console.log(JSON.parse(process.argv[1])[process.argv[2]])' "$1" "$2"; }

printf '%8s %12s %12s %14s %12s %12s\n' tasks "route ms" "cli list ms" "cli --json ms" \
    "MCP call ms" "snapshot ms"
base_route= base_cli= base_json= base_mcp=
rows=()
have=0
for size in 0 "${sizes[@]}"; do
    add_tasks "$have" "$size"
    have=$size
    runs=$((size >= 100000 ? 5 : (size >= 10000 ? 15 : 40)))
    calls=$((size >= 100000 ? 5 : (size >= 10000 ? 20 : 100)))
    route=$(field "$("$driver" route "$data_dir" /api/v1/tasks "$runs")" medianMs)
    cli=$(median_ms "$runs" "$binary cli list")
    json=$(median_ms "$runs" "$binary cli list --json")
    mcp=$(field "$("$driver" mcp "$calls" "$binary" mcp)" medianMs)
    if ((size == 0)); then
        base_route=$route base_cli=$cli base_json=$json base_mcp=$mcp
        continue
    fi
    snapshot=$(field "$("$snapshots" "$data_dir" "$today" "$runs")" medianMs)
    printf '%8s %12s %12s %14s %12s %12s\n' "$size" "$route" "$cli" "$json" "$mcp" "$snapshot"
    rows+=("$size $route $cli $json $mcp")
done
stop_app

echo
echo "per task (µs: the time less that of the empty list, divided by the tasks):"
printf '%8s %12s %12s %14s %12s\n' tasks route "cli list" "cli --json" "MCP call"
for row in "${rows[@]}"; do
    read -r size route cli json mcp <<< "$row"
    awk -v n="$size" -v r="$route" -v c="$cli" -v j="$json" -v m="$mcp" -v br="$base_route" \
        -v bc="$base_cli" -v bj="$base_json" -v bm="$base_mcp" 'BEGIN {
        printf "%8d %12.2f %12.2f %14.2f %12.2f\n", n, (r - br) * 1000 / n, (c - bc) * 1000 / n,
            (j - bj) * 1000 / n, (m - bm) * 1000 / n }'
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
