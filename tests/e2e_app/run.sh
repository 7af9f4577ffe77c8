#!/usr/bin/env bash
# Starts the real desktop application on the X display it is given (Xvfb in CI) with its data in a
# temporary folder, and checks the whole life of one run: main window shown, store created with its
# schema, the day's backup written after the start-up pause, and nothing left running after the end.
# Usage: run.sh <path to orvane> <path to wm_close>
set -uo pipefail

binary=${1:?usage: run.sh <orvane executable> <wm_close helper>}
wm_close=${2:?usage: run.sh <orvane executable> <wm_close helper>}
work=$(mktemp -d)
app_pid=
cleanup() {
    if [[ -n "$app_pid" ]] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
descendants() {  # every process below the given one
    local child
    for child in $(pgrep -P "$1"); do echo "$child"; descendants "$child"; done
}

# The data directory is derived from XDG_DATA_HOME; APPDATA would win over it, so it is cleared.
export HOME="$work/home" XDG_DATA_HOME="$work/data"
unset APPDATA ORVANE_DATA_DIR
mkdir -p "$HOME"
data_dir="$XDG_DATA_HOME/com.velloran.desktop"

# --- 1. A data directory that cannot be created ends start-up before any window is shown.
blocked="$work/blocked"
: > "$blocked"
XDG_DATA_HOME="$blocked" "$binary" 2> "$work/blocked.err" &
blocked_pid=$!
window_seen=no
for _ in $(seq 1 25); do
    kill -0 "$blocked_pid" 2>/dev/null || break
    if xdotool search --onlyvisible --pid "$blocked_pid" >/dev/null 2>&1; then window_seen=yes; fi
    sleep 0.2
done
wait "$blocked_pid"
blocked_status=$?
check "an unusable data directory ends with exit code 101 (got $blocked_status)" test "$blocked_status" -eq 101
check "the failure says why" grep -q "^Failed to setup app: " "$work/blocked.err"
check "no window was shown on the failed start" test "$window_seen" = no

# --- 2. A normal start.
"$binary" > "$work/stdout" 2> "$work/stderr" &
app_pid=$!
started=$(date +%s%N)

main_window_visible() { xdotool search --onlyvisible --pid "$app_pid" --name Velloran >/dev/null 2>&1; }
check "the main window is shown" wait_for 30 main_window_visible
shown=$(date +%s%N)

check "the store is created" test -f "$data_dir/velloran.db"
tables=$(sqlite3 "file:$data_dir/velloran.db?mode=ro" ".tables" 2>/dev/null | tr -s ' \n' ' ')
for table in tasks subtasks settings daily_focus_logs; do
    check "the store holds the table $table" grep -qw "$table" <<< "$tables"
done
backup="$data_dir/backups/velloran-$(date +%Y-%m-%d).db"
early=$(( ($(date +%s%N) - started) / 1000000 ))
if (( early < 2500 )); then
    check "no backup right at start (${early} ms after start)" test ! -e "$backup"
fi
check "the day's backup is written after the start-up pause" wait_for 15 test -f "$backup"
backup_ms=$(( ($(date +%s%N) - started) / 1000000 ))
check "the backup came after about 3 s (${backup_ms} ms after start)" test "$backup_ms" -ge 2900
check "the backup is a database with the schema" \
    bash -c "sqlite3 'file:$backup?mode=ro' .tables | grep -qw tasks"
check "the settings row holds a local API token" \
    bash -c "sqlite3 'file:$data_dir/velloran.db?mode=ro' \"select value from settings where key='app_settings'\" | grep -Eq '\"aiApiToken\":\"[0-9a-f]{32}\"'"

# The main page runs its first-run set-up through the bridge: three starter tasks created by
# `create_task` land in the store.
onboarding_tasks() {
    [[ $(sqlite3 "file:$data_dir/velloran.db?mode=ro" \
        "select count(*) from tasks where source_app = 'onboarding'" 2>/dev/null) == 3 ]]
}
check "the page created its first-run tasks through the native commands" wait_for 20 onboarding_tasks

# The local API serves while the application runs: a client finds it through api.json and a
# task it adds lands in the same store.
check "the local API's discovery file names this process" \
    bash -c "grep -q '\"pid\": $app_pid,' '$data_dir/api.json'"
check "the discovery file is the owner's alone" test "$(stat -c %a "$data_dir/api.json")" = 600
check "a task added through the command-line client is stored" \
    bash -c "ORVANE_DATA_DIR='$data_dir' '$binary' cli add 'Ship the release' >/dev/null && \
             sqlite3 'file:$data_dir/velloran.db?mode=ro' \"select count(*) from tasks where title = 'Ship the release'\" | grep -qx 1"

# A second start on the same data directory leaves the first serving: it brings the running
# one's main window forward and ends with 0.
window=$(xdotool search --onlyvisible --pid "$app_pid" --name Velloran | head -1)
xdotool windowunmap "${window:-0}" 2>/dev/null
main_window_hidden() { ! main_window_visible; }
check "the main window can be hidden from outside" wait_for 10 main_window_hidden
timeout 30 "$binary" > "$work/second.out" 2> "$work/second.err"
second_status=$?
check "a second start ends with exit code 0 (got $second_status)" test "$second_status" -eq 0
check "the second start brings the running one's main window forward" wait_for 10 main_window_visible
check "the first instance still runs after the second start" kill -0 "$app_pid"
check "the discovery file still names the first instance" \
    bash -c "grep -q '\"pid\": $app_pid,' '$data_dir/api.json'"
check "the first instance still serves the command-line client" \
    bash -c "ORVANE_DATA_DIR='$data_dir' '$binary' cli status >/dev/null"

# A process is known by its id and its start time: on a busy machine an id soon comes back for
# another process once its own has gone, and that one is none of this test's business.
process_fields() { local stat; stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1; echo "${stat##*) }"; }
known_as() {  # known_as <pid>: "<pid>:<start time>"
    local fields
    fields=$(process_fields "$1") || return 0
    set -- "$1" $fields
    echo "$1:${21}"
}
state_of() {  # state_of <pid:start>: the state letter of that very process, nothing once it has gone
    local pid=${1%%:*} fields
    fields=$(process_fields "$pid") || return 0
    set -- "$1" $fields
    [[ "$pid:${21}" == "$1" ]] && echo "$2"
}
alive() { local state; state=$(state_of "$1"); [[ -n "$state" && "$state" != Z ]]; }
children=$(for pid in $(descendants "$app_pid"); do known_as "$pid"; done)

# Idle for a while: timers of the web engine and the background threads fire meanwhile.
while (( ($(date +%s%N) - started) / 1000000000 < 15 )); do sleep 0.5; done
check "the application is still running after 15 s" kill -0 "$app_pid"

# --- 3. The end: SIGTERM goes through the normal exit path.
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
check_clean_end() {  # check_clean_end <how> <data dir> <its stderr>: status 0, api.json removed
    check "the application ends $1" wait_for 15 exited
    if ! exited; then
        # Kept for whoever looks into it; the run goes on instead of waiting for it for good.
        echo "--- its standard error:"
        grep -v '^dbus-daemon' "$3" | tail -20
        kill -KILL "$app_pid"
    fi
    wait "$app_pid"
    local status=$?
    app_pid=
    check "the exit status $1 is 0 (got $status)" test "$status" -eq 0
    check "api.json is gone $1" test ! -e "$2/api.json"
}
# The end as a busy machine meets it: the page's process is held up (stopped) from the moment the
# application is asked to end until 3 s after its exit steps have run. The exit steps do not wait
# for it, and the application still ends its page processes itself before it exits: none runs on
# after it, and none lives to abort with an error about it.
page_processes=
for process in $children; do
    [[ $(cat "/proc/${process%%:*}/comm" 2>/dev/null) == WebKitWebProces* ]] &&
        page_processes+=" $process"
done
check "the application runs a page process" test -n "$page_processes"
signal_alive() {  # signal_alive <signal> <pid:start...>
    local signal=$1 process
    shift
    for process in "$@"; do alive "$process" && kill "-$signal" "${process%%:*}" 2>/dev/null; done
}
signal_alive STOP $page_processes
kill -TERM "$app_pid"
api_gone() { [[ ! -e "$data_dir/api.json" ]]; }
wait_for 15 api_gone
all_held() {
    local process
    for process in "$@"; do [[ $(state_of "$process") == T ]] || return 1; done
    return 0
}
check "the exit steps run while the page process is still held up" all_held $page_processes
(sleep 3; signal_alive CONT $page_processes) &
check_clean_end "on SIGTERM" "$data_dir" "$work/stderr"
none_running() {
    local process
    for process in "$@"; do alive "$process" && return 1; done
    return 0
}
check "no page process outlives the application" none_running $page_processes
# The database file alone, copied without its -wal file as a user moving machines would, holds
# every task that was acknowledged.
file_alone_titles() {  # file_alone_titles <data dir>: the titles stored in velloran.db by itself
    local copy="$work/file-alone-$RANDOM"
    mkdir -p "$copy" && cp "$1/velloran.db" "$copy/velloran.db"
    sqlite3 "file:$copy/velloran.db?mode=ro" "select title from tasks order by title" 2>/dev/null
}
file_alone_has() { file_alone_titles "$1" | grep -qx "$2"; }
check "the database file alone holds the client's task after SIGTERM" \
    file_alone_has "$data_dir" "Ship the release"
check "the database file alone holds the first-run tasks after SIGTERM" \
    test "$(file_alone_titles "$data_dir" | wc -l)" -eq 4
check "the -wal file is empty after SIGTERM" test ! -s "$data_dir/velloran.db-wal"
all_gone() { none_running $children; }
# The storage process writes the pages' storage through once the application has gone; the
# bound only ends a test whose helper never ends.
check "no helper process is left running" wait_for 30 all_gone
signal_alive KILL $children
check "nothing unexpected on standard error" \
    bash -c "! grep -Ev '^(AI API server startup warning|Tray setup warning|Failed to init global shortcut plugin|Shortcut registration warning): ' '$work/stderr' | grep -Eiq 'error|fatal|panic|sanitizer|runtime error'"

# --- 4. Closing the main window, as a window manager does, also ends the application cleanly;
# an end within the start-up pause makes no backup. A data directory of its own for this run.
export XDG_DATA_HOME="$work/data-close"
close_dir="$XDG_DATA_HOME/com.velloran.desktop"
"$binary" > /dev/null 2> "$work/close.err" &
app_pid=$!
started=$(date +%s%N)
check "the main window is shown again" wait_for 30 main_window_visible
# A window of the application that goes while xdotool looks at it ends the search with an X
# error, and what it printed until then may not hold the main window: such a search is made again.
window=
search_main_window() {
    local found
    found=$(xdotool search --onlyvisible --pid "$app_pid" --name Velloran 2>> "$work/search.err") ||
        return 1
    window=$(head -1 <<< "$found")
    [[ -n "$window" ]]
}
check "the main window is found" wait_for 10 search_main_window
closed_after=$(( ($(date +%s%N) - started) / 1000000 ))
check "the window manager's close request is delivered" "$wm_close" "${window:-0}"
check_clean_end "when its main window closes" "$close_dir" "$work/close.err"
if (( closed_after < 2000 )); then
    check "an end before the start-up pause makes no backup (closed ${closed_after} ms after start)" \
        bash -c "sleep 3; test -z \"\$(ls -A '$close_dir/backups')\""
fi

# --- 5. Losing the X display, as at logout, still ends through the exit path: api.json goes.
export XDG_DATA_HOME="$work/data-display"
lost_dir="$XDG_DATA_HOME/com.velloran.desktop"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3> "$work/display" 2> /dev/null &
xvfb_pid=$!
display_named() { [[ -s "$work/display" ]]; }
if wait_for 10 display_named; then
    DISPLAY=":$(head -1 "$work/display")" "$binary" > /dev/null 2> "$work/display.err" &
    app_pid=$!
    discovery_written() { grep -q "\"pid\": $app_pid," "$lost_dir/api.json" 2>/dev/null; }
    check "the application on its own display writes api.json" wait_for 30 discovery_written
    check "a task added on the private display is stored" \
        bash -c "ORVANE_DATA_DIR='$lost_dir' '$binary' cli add 'Before logout' >/dev/null"
    kill -KILL "$xvfb_pid"
    check_clean_end "when its display is lost" "$lost_dir" "$work/display.err"
    check "the database file alone holds the task after the display is lost" \
        file_alone_has "$lost_dir" "Before logout"
else
    check "a private X display for the display-loss run" false
fi
kill -KILL "$xvfb_pid" 2>/dev/null

if (( failures > 0 )); then
    echo "--- standard error of the run:"; cat "$work/stderr"
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
