#!/usr/bin/env bash
# Memory and start-up of the real application under each web-engine acceleration policy: RSS and
# PSS of its processes (the application, the web and network processes of the web engine) idle
# on an empty store, after 1,000 tasks added through `orvane cli batch-add`, and after a restart
# with those tasks; and the time from start to the main page's first paint.
# Each state is measured after a settle time: the CPU share over the next 5 s, then the memory.
# Usage: bench/memory/run.sh [--runs N] [--settle SECONDS] [policy ...]
#   policies: default (the application's own choice: the web engine's default), always,
#   never, on-demand; all four by default.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/desktop_app.sh"

runs=1
settle=8
policies=()
while (($#)); do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --settle) settle=$2; shift 2 ;;
        default | always | never | on-demand) policies+=("$1"); shift ;;
        *) echo "usage: $0 [--runs N] [--settle SECONDS] [default|always|never|on-demand ...]" >&2; exit 2 ;;
    esac
done
((${#policies[@]})) || policies=(default always never on-demand)

need_packages xvfb
build_release
start_xvfb
write_batch "$bench_work/batch.json" 1000

# Waits for the main window's first-paint line and prints "<contentful> <frame>" in
# milliseconds since the start ("-" when the page did not report it).
first_paint() {
    local err=$1 line=
    for _ in $(seq 300); do
        line=$(grep -m1 '^first paint main: ' "$err" || true)
        [[ -n "$line" ]] && break
        sleep 0.1
    done
    [[ -n "$line" ]] || { echo "- -"; return; }
    read -r contentful frame <<< "${line#first paint main: }"
    local c=- f=-
    [[ "$contentful" =~ ^[0-9]+$ ]] && c=$((contentful - app_started_ms))
    [[ "$frame" =~ ^[0-9]+$ ]] && f=$((frame - app_started_ms))
    echo "$c $f"
}

# Prints one row per process kind: "<kind> <count> <rss kB> <pss kB>", then the total.
measure() {
    local pid kind rss pss
    declare -A count=() rss_sum=() pss_sum=()
    while read -r pid; do
        [[ -r /proc/$pid/smaps_rollup ]] || continue
        kind=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
        rss=$(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup")
        pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
        [[ -n "$rss" ]] || continue
        count[$kind]=$((${count[$kind]:-0} + 1))
        rss_sum[$kind]=$((${rss_sum[$kind]:-0} + rss))
        pss_sum[$kind]=$((${pss_sum[$kind]:-0} + pss))
    done < <(app_processes)
    local total_rss=0 total_pss=0
    for kind in "${!count[@]}"; do
        total_rss=$((total_rss + rss_sum[$kind]))
        total_pss=$((total_pss + pss_sum[$kind]))
    done
    for kind in "${!count[@]}"; do
        echo "$kind ${count[$kind]} ${rss_sum[$kind]} ${pss_sum[$kind]}"
    done | sort
    echo "total - $total_rss $total_pss"
}

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

report() {  # report <policy> <run> <state> <paint>
    local policy=$1 run=$2 state=$3 paint=$4 cpu
    local kind n rss pss
    cpu="$(cpu_percent 5)%"
    while read -r kind n rss pss; do
        printf '%-10s %3s  %-18s %-16s %3s %8s %8s %5s  %s\n' "$policy" "$run" "$state" "$kind" \
            "$n" "$(mb "$rss")" "$(mb "$pss")" "$cpu" "$paint"
        paint= cpu=
    done < <(measure)
}

printf '%-10s %3s  %-18s %-16s %3s %8s %8s %5s  %s\n' policy run state process n "RSS MB" \
    "PSS MB" CPU "first paint ms after start (contentful / frame)"
for policy in "${policies[@]}"; do
    env_vars=(ORVANE_REPORT_FIRST_PAINT=1)
    [[ "$policy" == default ]] || env_vars+=("ORVANE_WEB_ACCELERATION=$policy")
    for run in $(seq "$runs"); do
        new_data_folder "$policy-$run"
        err="$bench_work/$policy-$run.err"

        start_app "$err" "${env_vars[@]}"
        read -r contentful frame < <(first_paint "$err")
        sleep "$settle"
        report "$policy" "$run" "idle, empty" "$contentful / $frame"

        "$binary" cli batch-add --stdin < "$bench_work/batch.json" > "$bench_work/batch.out" \
            || { echo "batch-add failed:" >&2; cat "$bench_work/batch.out" >&2; exit 1; }
        sleep "$settle"
        report "$policy" "$run" "1,000 tasks added" ""
        stop_app

        start_app "$err.restart" "${env_vars[@]}"
        read -r contentful frame < <(first_paint "$err.restart")
        sleep "$settle"
        report "$policy" "$run" "restart, 1,000" "$contentful / $frame"
        stop_app
    done
done
