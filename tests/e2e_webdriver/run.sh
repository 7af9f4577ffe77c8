#!/usr/bin/env bash
# The pages in the real application's windows, driven through WebKitGTK's WebDriver service
# (WebKitWebDriver): on the X display it is given (run it through tests/gui/run_under_xvfb.sh),
# under openbox and xcompmgr, each flow starts the application in its automation mode in a
# folder of its own and checks what the page shows beside what `orvane cli` reads from the store.
# Usage: run.sh <orvane executable built with ORVANE_AUTOMATION> [flow file...]
# ORVANE_WEBDRIVER_ARTIFACTS: where failing flows keep their screenshots, page texts and the
# application's output, and where every flow's screens go (default build/webdriver-artifacts).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
app=$(realpath "${1:?usage: run.sh <orvane executable> [flow file...]}")
shift

if [[ ! -d "$here/node_modules/selenium-webdriver" ]]; then
    echo "the WebDriver client is not installed (bash scripts/setup.sh)" >&2
    exit 1
fi
command -v WebKitWebDriver >/dev/null || { echo "WebKitWebDriver is missing (bash scripts/setup.sh)" >&2; exit 1; }
[[ -n "${DISPLAY:-}" ]] || { echo "no X display: run through tests/gui/run_under_xvfb.sh" >&2; exit 1; }

artifacts=${ORVANE_WEBDRIVER_ARTIFACTS:-$root/build/webdriver-artifacts}
rm -rf "$artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d /tmp/orvane-webdriver-run-XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# Keep-above, focus and activation are the window manager's business, transparency the
# compositor's: the windows are driven as a person's desktop shows them. openbox's own key
# bindings are left out (it holds Alt+Space, the quick-capture shortcut, for its window menu).
openbox --sm-disable --config-file "$root/tests/gui/openbox-without-keys.xml" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
xcompmgr >/dev/null 2>&1 &
pids+=($!)
# Keys pressed through xdotool on a busy machine must not repeat.
xset r off

# What the service hands down to the application it starts (see launch.sh).
export ORVANE_WEBDRIVER_APP="$app"
export ORVANE_WEBDRIVER_ARTIFACTS="$artifacts"
# Sandboxing the web process needs user namespaces, which containers often lack.
export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
export NO_AT_BRIDGE=1

# The service on a free loopback port: it answers only this machine.
port=$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })')
WebKitWebDriver --port="$port" --host=local > "$work/driver.log" 2>&1 &
pids+=($!)
answers() { node -e 'fetch(process.argv[1]).then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(1))' "$1"; }
for _ in $(seq 1 100); do
    answers "http://127.0.0.1:$port/status" && break
    sleep 0.1
done
if ! answers "http://127.0.0.1:$port/status"; then
    echo "WebKitWebDriver did not start:" >&2
    cat "$work/driver.log" >&2
    exit 1
fi

export ORVANE_WEBDRIVER_URL="http://127.0.0.1:$port"

if [[ $# -eq 0 ]]; then set -- "$here"/flows/*.test.mjs; fi
started=$(date +%s)
# One flow at a time: the flows share the one display and the service.
node --test --test-concurrency=1 --test-reporter=spec "$@"
status=$?
echo "the WebDriver flows took $(( $(date +%s) - started )) s; screens and failures in $artifacts"
if [[ $status -ne 0 ]]; then
    cp "$work/driver.log" "$artifacts/driver.log" 2>/dev/null
fi
exit $status
