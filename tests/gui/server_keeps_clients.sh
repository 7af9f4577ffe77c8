#!/usr/bin/env bash
# The private X server of the real-display suites lets in a client that connects just as the last
# one leaves: short clients (xdpyinfo) come and go side by side, so the server is left without a
# client again and again while others are connecting. A server that resets itself at that moment
# turns some of them away ("unable to open display"), which failed a suite at random.
# Run under tests/gui/run_under_xvfb.sh.
set -uo pipefail
: "${DISPLAY:?run under tests/gui/run_under_xvfb.sh}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clients() {  # clients <name>: 100 clients one after another; the refused ones are counted
    local refused=0
    for _ in $(seq 1 100); do
        xdpyinfo > /dev/null 2>> "$work/$1.err" || refused=$((refused + 1))
    done
    echo "$refused" > "$work/$1.refused"
}
pids=()
for name in a b c; do
    clients "$name" &
    pids+=($!)
done
wait "${pids[@]}"
refused=$(cat "$work"/*.refused | awk '{ sum += $1 } END { print sum }')
if (( refused > 0 )); then
    echo "FAILED: the server turned $refused of 300 clients away:"
    sort "$work"/*.err | uniq -c
    exit 1
fi
echo "ok: the server let in all 300 clients"
