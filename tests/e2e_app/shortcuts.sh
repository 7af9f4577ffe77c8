#!/usr/bin/env bash
# The real application's global shortcuts under a window manager: Alt+Space opens the
# quick-capture window centred at a fifth of the work area with the keyboard focus, a second
# press closes it, losing the focus hides it; a combination another client holds is reported
# as taken at start-up while the others still work.
# Usage: shortcuts.sh <path to orvane> <path to grab_key>
set -uo pipefail

binary=${1:?usage: shortcuts.sh <orvane executable> <grab_key helper>}
grab_key=${2:?usage: shortcuts.sh <orvane executable> <grab_key helper>}
work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
unset APPDATA ORVANE_DATA_DIR
mkdir -p "$HOME"

# openbox's own key bindings (Alt+Space opens its window menu) are left out: the window manager
# is here for focus and stacking only.
openbox --sm-disable --config-file "$(dirname "${BASH_SOURCE[0]}")/../gui/openbox-without-keys.xml" \
    > /dev/null 2>&1 &
pids+=($!)
sleep 1

# Another application holds Alt+L before the application starts.
"$grab_key" l > "$work/grab.out" 2>&1 &
pids+=($!)
check "another client holds Alt+L" wait_for 10 grep -q grabbed "$work/grab.out"

"$binary" > "$work/stdout" 2> "$work/stderr" &
app_pid=$!
pids+=($app_pid)

main_window() { xdotool search --all --onlyvisible --pid "$app_pid" --name Velloran 2>/dev/null | head -1; }
main_shown() { [[ -n $(main_window) ]]; }
check "the main window is shown" wait_for 30 main_shown
check "the taken combination is reported at start-up" wait_for 10 grep -q \
    "^Shortcut registration warning: 鼠标穿透锁定 快捷键已被系统或其他应用占用 (Alt+KeyL is already grabbed by another client)$" \
    "$work/stderr"

capture_window() {
    xdotool search --all --onlyvisible --pid "$app_pid" --name "快速记录" 2>/dev/null | head -1
}
capture_shown() { [[ -n $(capture_window) ]]; }
capture_hidden() { [[ -z $(capture_window) ]]; }
capture_focused() { [[ -n $(capture_window) && $(xdotool getactivewindow 2>/dev/null) == "$(capture_window)" ]]; }

# Screen 1280 × 1024 without panels: x = (1280 − 520) / 2, y = 1024 / 5.
placed_centred() {
    local X=-1 Y=-1
    eval "$(xdotool getwindowgeometry --shell "$(capture_window)" | grep -E '^(X|Y)=')"
    echo "quick-capture window at $X,$Y"
    (( X >= 378 && X <= 382 && Y >= 203 && Y <= 206 ))
}

xdotool key alt+space
check "Alt+Space opens the quick-capture window" wait_for 10 capture_shown
check "it has the keyboard focus" wait_for 5 capture_focused
check "it stands centred at a fifth of the work area" placed_centred
sleep 0.5
xdotool key alt+space
check "a second press closes it" wait_for 5 capture_hidden

xdotool key alt+space
check "a third press opens it again" wait_for 10 capture_focused
xdotool windowactivate --sync "$(main_window)" 2>/dev/null
check "losing the focus hides it" wait_for 5 capture_hidden

kill -TERM "$app_pid"
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
check "the application ends on SIGTERM" wait_for 15 exited

if (( failures > 0 )); then
    echo "--- standard error of the run:"; cat "$work/stderr"
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
