#!/usr/bin/env bash
# Runs a program on an X server of its own with its own session bus. The server picks a free
# display number itself (-displayfd), so runs started side by side, from any build on the
# machine, never end up on one display.
# Usage: run_on_own_display.sh <program> [arguments...]
set -uo pipefail
export NO_AT_BRIDGE=1 GDK_BACKEND=x11
# GTK's and WebKit's own allocations are not ours to chase: no leak report for these runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$dir/display" 2> "$dir/server.log" &
server=$!
stop_server() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap stop_server EXIT
for _ in $(seq 1 200); do
    [[ -s "$dir/display" ]] && break
    sleep 0.05
done
if [[ ! -s "$dir/display" ]]; then
    echo "the X server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
fi
export DISPLAY=":$(head -1 "$dir/display")"
dbus-run-session -- "$@"
