#!/usr/bin/env bash
# End-to-end test of the client modes: starts the real desktop application under Xvfb with its
# data in a temporary folder, then drives `orvane cli` and `orvane mcp` (the latter through the
# official MCP TypeScript SDK client) against its local API, and checks that both report the
# application gone after it ends.
# Usage: run.sh <orvane executable> [<stand-in API host>]
# The stand-in (a small host serving the real local API over the real store) is used only when
# it is given and the application itself does not bring up its local API; without it that is a
# failure. Exit code 77: skipped, the MCP SDK is not installed.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/harness.sh"
if [[ ! -d "$here/node_modules/@modelcontextprotocol/sdk" ]]; then
    echo "SKIP: the MCP SDK is not installed (run npm ci in tests/e2e_clients)"
    exit 77
fi

start_server || exit 1
echo "serving: $server"

export ORVANE_DATA_DIR="$data_dir"
cli() { "$binary" cli "$@"; }

out=$(cli status); status=$?
check "cli status answers (exit $status): $out" \
    bash -c '[[ $0 == 0 && $1 =~ ^"Orvane API running (port: "[0-9]+", version: 0.1.7)"$ ]]' "$status" "$out"

added=$(cli --json add "  E2E via CLI  " --priority P2 --est 15 --subtask "first step")
check "cli add succeeds: $added" bash -c '[[ $0 == *"\"ok\":true"* ]]' "$added"
task_id=$(json_field 'd.data.id' <<< "$added")
day=$(json_field 'd.data.scheduledDate' <<< "$added")
check "the added task is trimmed and has its subtask" \
    test "$(json_field 'd.data.title + "|" + d.data.subtasks.length' <<< "$added")" = "E2E via CLI|1"

listed=$(cli list -q "e2e via cli")
check "cli list shows it: $listed" test "$listed" = "[ ] [P2] E2E via CLI — $day [$task_id] (15m)"

second=$(cli --json add "E2E second")
second_id=$(json_field 'd.data.id' <<< "$second")
notified=$(cli --json notify "$second_id" -m "look here" --cwd /tmp/project)
check "cli notify marks the task: $notified" test \
    "$(json_field 'd.data.focusState + "|" + d.data.attentionMessage + "|" + d.data.isFocused + "|" + d.data.sourceCwd' <<< "$notified")" \
    = "needs_attention|look here|true|/tmp/project"

done_out=$(cli done "$task_id")
check "cli done completes it" test "$(json_field 'd.status' <<< "$done_out")" = completed
completed=$(cli --json list --status completed)
check "the completed list holds it" bash -c '[[ $0 == *"$1"* ]]' "$completed" "$task_id"

err=$(cli done no-such-task 2>&1 >/dev/null); status=$?
check "a missing task is an HTTP error (exit $status): $err" \
    bash -c '[[ $0 == 1 && $1 == "[HTTP_ERROR] task not found"* ]]' "$status" "$err"

check "the MCP session through the SDK client passes" \
    node "$here/mcp_session.mjs" "$binary" "$data_dir" "$task_id"

check "$server ends on SIGTERM" stop_server

err=$(cli status 2>&1 >/dev/null); status=$?
check "afterwards cli status reports the application not running (exit $status)" \
    bash -c '[[ $0 == 1 && $1 == "[APP_NOT_RUNNING] "* ]]' "$status" "$err"
mcp_reply=$(printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_tasks"}}' | "$binary" mcp)
check "afterwards an MCP tool call reports it too" bash -c '[[ $0 == *"[APP_NOT_RUNNING]"*"\"isError\":true"* ]]' "$mcp_reply"

if (( failures > 0 )); then
    echo "--- standard error of $server:"; cat "$work/server.err"
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
