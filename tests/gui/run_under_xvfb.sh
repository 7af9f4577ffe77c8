#!/usr/bin/env bash
# Runs a program that opens real windows on a private X server with its own session bus. The
# server picks a free display number itself (-displayfd), so runs started side by side, from any
# build on the machine, never end up on one display.
# Usage: run_under_xvfb.sh <program> [arguments...]
set -uo pipefail
export NO_AT_BRIDGE=1
export GDK_BACKEND=x11
# WebKit's and GTK's own allocations are not ours to chase: no leak report for these runs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Sandboxing the web process needs user namespaces, which containers often lack.
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS="${WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS:-}"
# ORVANE_XVFB_SCREEN picks another screen size (1920x1040 where positions are checked).
screen=${ORVANE_XVFB_SCREEN:-1280x1024}
dir=$(mktemp -d)
# -noreset: by default the server resets itself whenever its last client leaves, and a client
# that connects meanwhile (a test process right after its death-test child, the application
# right after a probe) is turned away with "unable to open display".
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3> "$dir/display" \
    2> "$dir/server.log" &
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
