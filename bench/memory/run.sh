#!/usr/bin/env bash
# The idle cost, memory and start-up of the real application, each beside a still web page
# (bench_static_page, the same kind of window under the same web-engine policy) in the same run.
# Under Xvfb with openbox and xcompmgr, on a session bus of its own, each policy asked for gets one
# run through these states, each measured over the idle time while nobody looks at the
# application (the pointer on the desktop, the focus on the reference page's window):
#   panel, 15 tasks, 1 timer   the panel with 15 tasks, one in focus with its timer running
#   panel, user away           the same while the X screen saver runs (the away watcher's away)
#   panel, pointer over it     the same with the pointer resting on the panel: what a look costs
#   capsule                    the time capsule instead of the panel (the mode shortcut, Alt+M)
#   hidden                     every window hidden (the tray's presentation do-not-disturb)
#   panel, 1,015 tasks         the panel after 1,000 more tasks came in (`orvane cli batch-add`)
# and the first paint after the start and after a restart with those tasks. Per state: the share
# of one core used by all the application's processes (the application, the web engine's web and
# network processes) and the frames drawn into its windows per second (X damage), the same two for
# the reference page over the same seconds, and the PSS of both process trees; the reference's
# first paint stands beside the application's first.
# Usage: bench/memory/run.sh [--idle SECONDS] [--settle SECONDS] [--binary PATH] [--detail]
#                            [policy ...]
#   policies: default (the application's own choice), always, never, on-demand; default and never
#   when none is named. --idle: seconds measured per state (60); --settle: seconds waited after
#   each change before measuring (15: longer than the motions of a change last); --binary: measure
#   that executable instead of building the release one; --detail: memory per process kind too.
set -euo pipefail
if [[ -z "${BENCH_MEMORY_OWN_BUS:-}" ]]; then
    # The tray's menu is reached over the session bus.
    exec env BENCH_MEMORY_OWN_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/desktop_app.sh"

idle=60
settle=15
detail=no
binary=
policies=()
while (($#)); do
    case $1 in
        --idle) idle=$2; shift 2 ;;
        --settle) settle=$2; shift 2 ;;
        --binary) binary=$(realpath "$2"); shift 2 ;;
        --detail) detail=yes; shift ;;
        default | always | never | on-demand) policies+=("$1"); shift ;;
        *)
            echo "usage: $0 [--idle S] [--settle S] [--binary PATH] [--detail] [default|always|never|on-demand ...]" >&2
            exit 2
            ;;
    esac
done
((${#policies[@]})) || policies=(default never)

need_packages xvfb openbox xcompmgr xdotool x11-xserver-utils libxdamage-dev
if [[ -z "$binary" ]]; then
    build_release
fi
tools="$bench_root/build/release/bench/memory"
cmake -S "$bench_root" -B "$bench_root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORVANE_TESTS=OFF >/dev/null
cmake --build "$bench_root/build/release" --target bench_static_page bench_damage_count sni_watcher \
    >/dev/null
start_xvfb
openbox > "$bench_work/openbox.log" 2>&1 &
openbox_pid=$!
sleep 1
xcompmgr > "$bench_work/xcompmgr.log" 2>&1 &
compositor_pid=$!
# The X screen saver comes only when the benchmark asks for it.
xset s off
# A panel's StatusNotifierWatcher, so that the tray's menu is on the session bus.
"$bench_root/build/release/src/shell/sni_watcher" > "$bench_work/watcher.out" 2>&1 &
watcher_pid=$!
ref_pid=
cleanup_all() {
    [[ -z "$ref_pid" ]] || kill "$ref_pid" 2>/dev/null || true
    kill "$watcher_pid" "$compositor_pid" "$openbox_pid" 2>/dev/null || true
    bench_cleanup
}
trap cleanup_all EXIT
write_batch "$bench_work/batch-12.json" 12
write_batch "$bench_work/batch-1000.json" 1000

# Waits for the main window's first-paint line and prints "<contentful>/<frame>" in
# milliseconds since the start ("-" when the page did not report it).
first_paint() {
    local err=$1 line=
    for _ in $(seq 300); do
        line=$(grep -m1 '^first paint main: ' "$err" || true)
        [[ -n "$line" ]] && break
        sleep 0.1
    done
    [[ -n "$line" ]] || { echo "-/-"; return; }
    read -r contentful frame <<< "${line#first paint main: }"
    local c=- f=-
    [[ "$contentful" =~ ^[0-9]+$ ]] && c=$((contentful - app_started_ms))
    [[ "$frame" =~ ^[0-9]+$ ]] && f=$((frame - app_started_ms))
    echo "$c/$f"
}

# Waits for the reference page's first-paint line and prints its first contentful paint in
# milliseconds since its start ("-" when it did not report it).
reference_paint() {
    local err=$1 line=
    for _ in $(seq 300); do
        line=$(grep -m1 '^first paint: ' "$err" || true)
        [[ -n "$line" ]] && break
        sleep 0.1
    done
    line=${line#first paint: }
    if [[ "$line" =~ ^[0-9]+$ ]]; then echo $((line - ref_started_ms)); else echo -; fi
}

# pss_kb <pid>: the PSS of that process and those below it, in kB; with --detail, one line per
# process kind to standard error.
pss_kb() {
    local pid kind pss total=0
    declare -A by_kind=()
    while read -r pid; do
        [[ -r /proc/$pid/smaps_rollup ]] || continue
        kind=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
        pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
        [[ -n "$pss" ]] || continue
        total=$((total + pss))
        by_kind[$kind]=$((${by_kind[$kind]:-0} + pss))
    done < <(process_tree "$1")
    if [[ "$detail" == yes ]]; then
        for kind in "${!by_kind[@]}"; do
            printf '    %-18s PSS %7.1f MB\n' "$kind" "$(awk -v k="${by_kind[$kind]}" 'BEGIN { print k / 1024 }')" >&2
        done
    fi
    echo "$total"
}

# measure <policy> <state> <first paint>: one row of the table, over the idle time.
measure() {
    local policy=$1 state=$2 paint=$3 hz app_before ref_before app_after ref_after
    hz=$(getconf CLK_TCK)
    mapfile -t app_tree < <(app_processes)
    "$tools/bench_damage_count" "$idle" "${app_tree[@]}" > "$bench_work/app.frames" &
    local app_counter=$!
    "$tools/bench_damage_count" "$idle" "$ref_pid" > "$bench_work/ref.frames" &
    local ref_counter=$!
    app_before=$(app_cpu_ticks)
    ref_before=$(tree_cpu_ticks "$ref_pid")
    sleep "$idle"
    app_after=$(app_cpu_ticks)
    ref_after=$(tree_cpu_ticks "$ref_pid")
    wait "$app_counter" "$ref_counter"
    local app_frames ref_frames app_pss ref_pss
    read -r app_frames _ < "$bench_work/app.frames"
    read -r ref_frames _ < "$bench_work/ref.frames"
    [[ "$detail" == yes ]] && echo "  $policy, $state:" >&2
    app_pss=$(pss_kb "$app_pid")
    ref_pss=$(pss_kb "$ref_pid")
    awk -v policy="$policy" -v state="$state" -v paint="$paint" -v hz="$hz" -v s="$idle" \
        -v a0="$app_before" -v a1="$app_after" -v r0="$ref_before" -v r1="$ref_after" \
        -v af="$app_frames" -v rf="$ref_frames" -v ap="$app_pss" -v rp="$ref_pss" 'BEGIN {
        printf "%-9s %-26s %6.2f %8.1f %6.2f %8.1f %8.1f %8.1f  %s\n", policy, state,
            (a1 - a0) * 100 / (hz * s), af / s, (r1 - r0) * 100 / (hz * s), rf / s,
            ap / 1024, rp / 1024, paint
    }'
}

# The pointer on the bare desktop and the focus on the reference page's window: nobody is
# looking at the application.
look_away() {
    xdotool mousemove 640 790
    local window
    window=$(xdotool search --onlyvisible --pid "$ref_pid" 2>/dev/null | head -n1 || true)
    [[ -z "$window" ]] || xdotool windowactivate "$window" 2>/dev/null || true
}

# The pointer in the middle of the application's window, as a person reading it leaves it.
look_at_panel() {
    local window X Y WIDTH HEIGHT
    window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1 || true)
    [[ -n "$window" ]] || return 0
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}

# Clicks the tray's presentation do-not-disturb item (its one check item) as a panel would: over
# the menu of the item that registered last with the watcher (the running application's).
toggle_presentation_dnd() {
    local service layout id
    service=$(grep '^registered ' "$bench_work/watcher.out" | tail -n1 | cut -d' ' -f2)
    [[ -n "$service" ]] || { echo "the tray did not register with the watcher" >&2; return 1; }
    layout=$(gdbus call --session --dest "$service" --object-path /MenuBar \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 "@as []")
    id=$(grep -oE "\(([0-9]+), \{[^}]*'toggle-type'" <<< "$layout" | grep -oE '^\([0-9]+' | tr -d '(' \
        | head -n1)
    [[ -n "$id" ]] || { echo "no check item in the tray's menu" >&2; return 1; }
    gdbus call --session --dest "$service" --object-path /MenuBar \
        --method com.canonical.dbusmenu.Event -- "$id" clicked "<0>" 0 >/dev/null
}

visible_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }

wait_for() {  # wait_for <tries of 0.1 s> <command ...>
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

printf '%-9s %-26s %6s %8s %6s %8s %8s %8s  %s\n' policy state "CPU %" frames/s "ref %" \
    "ref f/s" "PSS MB" "ref PSS" "first paint ms after start (contentful/frame, reference contentful)"
for policy in "${policies[@]}"; do
    env_vars=(ORVANE_REPORT_FIRST_PAINT=1)
    [[ "$policy" == default ]] || env_vars+=("ORVANE_WEB_ACCELERATION=$policy")
    new_data_folder "$policy"

    ref_started_ms=$(date +%s%3N)
    env "${env_vars[@]}" "$tools/bench_static_page" > /dev/null 2> "$bench_work/$policy-ref.err" &
    ref_pid=$!
    ref_paint=$(reference_paint "$bench_work/$policy-ref.err")

    err="$bench_work/$policy.err"
    start_app "$err" "${env_vars[@]}"
    paint="$(first_paint "$err") (reference $ref_paint)"
    "$binary" cli batch-add --stdin < "$bench_work/batch-12.json" > "$bench_work/batch.out" \
        || { echo "batch-add failed:" >&2; cat "$bench_work/batch.out" >&2; exit 1; }
    "$binary" notify --no-detect --state focusing --title "Benchmark task 0" > /dev/null \
        || { echo "could not start the focus timer" >&2; exit 1; }
    sleep 2
    look_away
    sleep "$settle"
    measure "$policy" "panel, 15 tasks, 1 timer" "$paint"

    xset s activate
    sleep "$settle"
    measure "$policy" "panel, user away" ""
    xset s reset
    look_at_panel
    sleep "$settle"
    measure "$policy" "panel, pointer over it" ""
    look_away

    xdotool key alt+m
    sleep 2
    look_away
    sleep "$settle"
    measure "$policy" "capsule" ""
    xdotool key alt+m
    sleep 2

    toggle_presentation_dnd
    wait_for 50 test "$(visible_windows)" -eq 0 || echo "the windows are still shown" >&2
    sleep "$settle"
    measure "$policy" "hidden" ""
    toggle_presentation_dnd
    wait_for 50 test "$(visible_windows)" -gt 0 || echo "the main window did not come back" >&2

    "$binary" cli batch-add --stdin < "$bench_work/batch-1000.json" > "$bench_work/batch.out" \
        || { echo "batch-add failed:" >&2; cat "$bench_work/batch.out" >&2; exit 1; }
    sleep 2
    look_away
    sleep "$settle"
    measure "$policy" "panel, 1,015 tasks" ""
    stop_app

    start_app "$err.restart" "${env_vars[@]}"
    paint=$(first_paint "$err.restart")
    sleep 2
    look_away
    sleep "$settle"
    measure "$policy" "restart, 1,015 tasks" "$paint"
    stop_app
    kill "$ref_pid" 2>/dev/null || true
    wait "$ref_pid" 2>/dev/null || true
    ref_pid=
done
