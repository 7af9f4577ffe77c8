#!/usr/bin/env bash
# The pages' local storage in the real application: kept under the data directory and read back
# by the next run. The first run seeds the guide tasks and records that in local storage; with
# the tasks removed from the store, a second run that still finds the record seeds nothing.
# Usage: page_storage.sh <path to orvane>
set -uo pipefail

binary=${1:?usage: page_storage.sh <orvane executable>}
work=$(mktemp -d)
app_pid=
cleanup() {
    if [[ -n "$app_pid" ]] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

export HOME="$work/home" XDG_DATA_HOME="$work/data"
unset APPDATA ORVANE_DATA_DIR
mkdir -p "$HOME"
data_dir="$XDG_DATA_HOME/com.velloran.desktop"
db="file:$data_dir/velloran.db?mode=ro"

guide_tasks() { sqlite3 "$db" "select count(*) from tasks where source_app = 'onboarding'" 2>/dev/null; }
main_window_visible() { xdotool search --onlyvisible --pid "$app_pid" --name Velloran >/dev/null 2>&1; }
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
stop_app() {
    kill -TERM "$app_pid"
    check "the application ends on SIGTERM" wait_for 15 exited
    wait "$app_pid"
    app_pid=
}
storage_written() { [[ -n "$(ls -A "$data_dir/webview/localstorage" 2>/dev/null)" ]]; }

# --- 1. First run: the page seeds the guide tasks and notes it in local storage.
"$binary" > /dev/null 2> "$work/first.err" &
app_pid=$!
started=$(date +%s)
check "the main window is shown" wait_for 30 main_window_visible
check "the first run seeds the three guide tasks" wait_for 30 bash -c "[[ \$(sqlite3 '$db' \"select count(*) from tasks where source_app = 'onboarding'\" 2>/dev/null) == 3 ]]"
seeded_after=$(( $(date +%s) - started ))
check "local storage is kept under the data directory" wait_for 15 storage_written
check "the web data is the owner's alone" test "$(stat -c %a "$data_dir/webview")" = 700
sleep 2  # the storage process writes changes through shortly after they are made
stop_app

# --- 2. The store loses the tasks; local storage keeps its record.
sqlite3 "$data_dir/velloran.db" "delete from subtasks; delete from tasks;"
check "the store is empty before the second run" test "$(guide_tasks)" = 0

"$binary" > /dev/null 2> "$work/second.err" &
app_pid=$!
check "the main window is shown again" wait_for 30 main_window_visible
# The first run needed $seeded_after s to seed; give the second run ample time to (wrongly) do so.
sleep $(( seeded_after * 2 + 5 ))
check "the second run reads the record back and seeds nothing" test "$(guide_tasks)" = 0
stop_app

if (( failures > 0 )); then
    echo "--- standard error of the runs:"; cat "$work/first.err" "$work/second.err"
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
