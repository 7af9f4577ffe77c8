#!/usr/bin/env bash
# The real application's tray under a window manager, in both kinds of tray host:
# - an XEmbed system tray (trayer): the icon docks with its tooltip, a right click opens the
#   menu, the menu's do-not-disturb item hides the panel, a left click brings it back with the
#   focus and ends do-not-disturb (the primary item then collapses the panel again);
# - a StatusNotifierWatcher (the suite's own, standing in for a panel) and a host calling over
#   the session bus: the item registers with its tooltip and menu, Event and Activate act as
#   above, the menu's state follows; when the watcher goes the icon falls back to the XEmbed
#   tray, and when it comes back the item registers again.
# Screenshots of the menu in both languages go to the output folder for a person to look at.
# Usage: tray.sh <path to orvane> <path to sni_watcher> <output folder>
set -uo pipefail

binary=${1:?usage: tray.sh <orvane executable> <sni_watcher> <output folder>}
sni_watcher=${2:?usage: tray.sh <orvane executable> <sni_watcher> <output folder>}
output=${3:?usage: tray.sh <orvane executable> <sni_watcher> <output folder>}
work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$output"

source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
unset APPDATA ORVANE_DATA_DIR
mkdir -p "$HOME"
data_dir="$XDG_DATA_HOME/com.velloran.desktop"

cat > "$work/openbox-rc.xml" <<'RC'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard></keyboard>
</openbox_config>
RC
openbox --sm-disable --config-file "$work/openbox-rc.xml" > /dev/null 2>&1 &
pids+=($!)
sleep 1

start_trayer() {
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
        > /dev/null 2>&1 &
    trayer_pid=$!
    pids+=($trayer_pid)
    check "trayer is up" wait_for 10 xdotool search --sync --limit 1 --class trayer
}

app_pid=
start_app() {  # start_app <name of this run>
    "$binary" > "$work/$1.stdout" 2> "$work/$1.stderr" &
    app_pid=$!
    pids+=($app_pid)
    check "the main window is shown ($1)" wait_for 30 main_shown
}
stop_app() {
    kill -TERM "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
}
main_window() {
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$app_pid" --name Velloran 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if (( WIDTH > 100 )); then echo "$id"; return; fi
    done
}
main_shown() { [[ -n $(main_window) ]]; }
main_hidden() { [[ -z $(main_window) ]]; }
main_focused() { [[ -n $(main_window) && $(xdotool getactivewindow 2>/dev/null) == "$(main_window)" ]]; }
# The docked icon: a small window of the application's inside the tray.
tray_icon() {
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$app_pid" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if (( WIDTH <= 64 && HEIGHT <= 64 && WIDTH > 1 )); then echo "$id"; return; fi
    done
}
menu_closed() { ! menu_shown; }
icon_docked() { [[ -n $(tray_icon) ]]; }
icon_gone() { [[ -z $(tray_icon) ]]; }
# The menu's popup: a visible window of the application's that is neither of the above.
menu_shown() {
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$app_pid" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if (( WIDTH > 64 && WIDTH < 400 && HEIGHT > 64 && HEIGHT < 400 )); then return 0; fi
    done
    return 1
}
stored_mode() {
    sqlite3 "file:$data_dir/velloran.db?mode=ro" \
        "select json_extract(value, '\$.windowMode') from settings where key='app_settings'" 2>/dev/null
}
mode_is() { [[ $(stored_mode) == "$1" ]]; }
set_language() {  # before a start: the stored setting the tray reads
    sqlite3 "$data_dir/velloran.db" \
        "update settings set value = json_set(value, '\$.language', '$1') where key='app_settings'"
}
shot() { if command -v import > /dev/null; then import -window root "$output/$1.png" 2>/dev/null; fi; }
no_tray_warning() { ! grep -q "^Tray setup warning" "$work/$1.stderr"; }

# --- 1. An XEmbed tray, the only kind on the display.
start_trayer
start_app xembed
check "no tray warning with an XEmbed tray" no_tray_warning xembed
check "the icon docks in the tray" wait_for 10 icon_docked
icon=$(tray_icon)

xdotool mousemove --window "$icon" 8 8 click 3
check "a right click opens the menu" wait_for 5 menu_shown
check "the panel stays as it was" main_shown
sleep 0.3
shot xembed-menu-zh
# Down to the do-not-disturb item (separators are skipped) and choose it.
xdotool key Down Down Down Return
check "do-not-disturb from the menu hides the panel" wait_for 5 main_hidden
sleep 0.3
xdotool mousemove --window "$icon" 8 8 click 3
check "the menu opens with do-not-disturb on" wait_for 5 menu_shown
sleep 0.3
shot xembed-menu-zh-dnd
xdotool key Escape
check "Escape closes it" wait_for 5 menu_closed
xdotool mousemove --window "$icon" 8 8 click 1
check "a left click on the icon shows the hidden panel" wait_for 5 main_shown
check "and gives it the focus" wait_for 5 main_focused
sleep 0.5
check "a left click opens no menu" menu_closed
# With do-not-disturb ended the primary item collapses the panel (with it on, it would open it).
xdotool mousemove --window "$icon" 8 8 click 3
check "the menu opens again" wait_for 5 menu_shown
sleep 0.3
shot xembed-menu-zh-after
xdotool key Down Return
check "do-not-disturb is off: the primary item collapses the panel to the capsule" \
    wait_for 5 mode_is capsule
xdotool mousemove --window "$icon" 8 8 click 1
sleep 0.5
check "a left click while the capsule shows keeps the capsule" mode_is capsule
stop_app

# --- 2. The same in English.
set_language en
start_app xembed-en
check "the icon docks again" wait_for 10 icon_docked
xdotool mousemove --window "$(tray_icon)" 8 8 click 3
check "the English menu opens" wait_for 5 menu_shown
sleep 0.3
shot xembed-menu-en
xdotool key Escape
stop_app

# --- 3. A StatusNotifierWatcher beside the XEmbed tray: the item goes to the watcher only.
set_language zh-CN
"$sni_watcher" > "$work/watcher.out" 2> "$work/watcher.err" &
watcher_pid=$!
pids+=($watcher_pid)
check "the watcher is up" wait_for 10 grep -q watching "$work/watcher.out"
start_app sni
check "no tray warning with a watcher" no_tray_warning sni
check "the item registers with the watcher" wait_for 10 grep -q '^registered ' "$work/watcher.out"
service=$(grep -m1 '^registered ' "$work/watcher.out" | cut -d' ' -f2)
sleep 1
check "one icon only: none in the XEmbed tray" icon_gone

item() {  # item <method> <args...>
    local method=$1; shift
    gdbus call --session --dest "$service" --object-path /StatusNotifierItem \
        --method "org.kde.StatusNotifierItem.$method" "$@"
}
menu() {
    local method=$1; shift
    gdbus call --session --dest "$service" --object-path /MenuBar --method "com.canonical.dbusmenu.$method" "$@"
}
property() {
    gdbus call --session --dest "$service" --object-path /StatusNotifierItem \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
layout() { menu GetLayout 0 'int32 -1' '[]'; }
shows() { "${@:2}" | grep -q "$1"; }  # shows <text> <command...>
check "the tooltip" shows "'青屿待办 Velloran', ''" property ToolTip
check "a left click is the item's own (not the menu's)" shows false property ItemIsMenu
layout > "$work/layout-1"
# The capsule is shown, as the first run left it.
check "the menu's items" grep -q "展开主面板.*极速录入 (Alt+Space).*separator.*投屏免打扰.*separator.*退出青屿待办" "$work/layout-1"

menu Event 4 clicked '<0>' 0 > /dev/null
check "do-not-disturb from the host's menu hides the panel" wait_for 5 main_hidden
dnd_checked() { layout | grep -q "'toggle-state': <1>"; }
check "its check mark follows" wait_for 5 dnd_checked
check "the primary item then reads as opening the panel" shows 打开青屿待办主面板 layout

item Activate 0 0 > /dev/null
check "Activate (a left click) shows the hidden panel" wait_for 5 main_shown
check "and gives it the focus" wait_for 5 main_focused
dnd_unchecked() { layout | grep -q "'toggle-state': <0>"; }
check "and ends do-not-disturb" wait_for 5 dnd_unchecked
check "the primary item collapses the panel again" shows 收起为时间胶囊 layout

# The panel restarts: the XEmbed tray stands in, then the item registers again.
kill -TERM "$watcher_pid"
wait "$watcher_pid" 2>/dev/null
check "without the watcher the icon falls back to the XEmbed tray" wait_for 10 icon_docked
"$sni_watcher" > "$work/watcher2.out" 2> "$work/watcher2.err" &
watcher_pid=$!
pids+=($watcher_pid)
check "with the watcher back the item registers again" wait_for 10 grep -q "^registered $service\$" "$work/watcher2.out"
check "and leaves the XEmbed tray" wait_for 10 icon_gone
item Activate 0 0 > /dev/null
check "Activate still answers" main_shown
stop_app

# --- 4. Neither kind of tray: the warning, and the application runs on.
kill -TERM "$trayer_pid" "$watcher_pid"
sleep 0.5
start_app none
check "without any tray the warning is written" wait_for 10 grep -q \
    "^Tray setup warning: build tray: no tray host: " "$work/none.stderr"
check "and the application runs on" kill -0 "$app_pid"
stop_app

grep -h "Tray\|CRITICAL" "$work"/*.stderr | sort | uniq -c
echo "tray: $failures failed check(s); screenshots in $output"
exit $(( failures > 0 ))
