#!/usr/bin/env bash
# Runs a program on the current X display with openbox managing it (keep-above, skip-taskbar,
# focus and activation are window-manager business). Usage: with_openbox.sh <program> [args...]
set -uo pipefail
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
"$@"
