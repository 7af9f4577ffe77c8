#!/usr/bin/env bash
# Benchmark of the client modes on N tasks (1,000 by default), every figure from this one run:
# - `orvane cli list` and `orvane cli list --json` against the running application, timed by
#   hyperfine beside curl fetching the same route and Taskwarrior's `task list` over N tasks of
#   its own (goals: cli list faster than curl, at least 4x faster than Taskwarrior at 1,000);
# - sequential list_tasks tool calls in one MCP session, timed by a lean driver that keeps no
#   reply (goals: under 3 ms a call at 1,000 tasks, under 30 ms at 10,000), and the same driver
#   against a stand-in MCP server that answers the application's own reply at once, which is the
#   driver's and the pipe's own share of a call;
# - the same client figures against a stand-in local API that answers the application's own
#   bytes at once, which shows the clients' share of a request apart from the application's.
# Usage: bench/cli/run.sh [<tasks>] [<orvane executable (release build)> [<stand-in API host>]]
# Without an executable it builds the release one in build/release. The stand-in API host (the
# real local API over the real store) is used only when the application does not bring up its
# local API. Installs what it needs for itself.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
# The count travels in the environment: the harness starts this script again under its own X
# server and bus with the remaining arguments only.
tasks=${BENCH_CLI_TASKS:-1000}
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
    tasks=$1
    export BENCH_CLI_TASKS=$tasks
    shift
fi
if [ $# -eq 0 ]; then
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
    cmake --build "$root/build/release" --target orvane >/dev/null
    set -- "$root/build/release/orvane"
fi
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF >/dev/null
cmake --build "$root/build/bench" --target client_driver >/dev/null
driver="$root/build/bench/bench/cli/client_driver"
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v task >/dev/null || need+=(taskwarrior)
command -v curl >/dev/null || need+=(curl)
if [ ${#need[@]} -gt 0 ]; then
    apt-get install -y "${need[@]}" >/dev/null 2>&1 ||
        { apt-get update >/dev/null && apt-get install -y "${need[@]}" >/dev/null; }
fi
source "$here/../../tests/e2e_clients/harness.sh"
runs=${ORVANE_BENCH_RUNS:-100}
# As many MCP calls as make about the same work at every size.
calls=$(( tasks >= 10000 ? 100 : (tasks >= 1000 ? 1000 : 2000) ))

start_server
export ORVANE_DATA_DIR="$data_dir"
echo "measuring against $server"

# N tasks in batch requests of at most 5,000 (a request body stays well under its 4 MiB bound).
for ((first = 0; first < tasks; first += 5000)); do
    node -e 'const [a,b]=process.argv.slice(1).map(Number);const t=[];for(let i=a;i<b;i++)t.push({title:`Bench task ${i}`,priority:`P${i%4}`,estimatedMin:15+i%60,subtasks:i%10?[]:["a","b"]});console.log(JSON.stringify({tasks:t}))' \
        "$first" "$(( first + 5000 < tasks ? first + 5000 : tasks ))" \
        | "$binary" cli batch-add --stdin > /dev/null
done
count=$("$binary" cli --json list | json_field 'd.data.length')
echo "tasks held by the application: $count"
port=$(json_field 'd.port' < "$data_dir/api.json")
token=$(json_field 'd.token' < "$data_dir/api.json")
route="http://127.0.0.1:$port/api/v1/tasks"

# Taskwarrior with N pending tasks of the same titles, in a throwaway store.
export TASKRC="$work/taskrc" TASKDATA="$work/taskdata"
mkdir -p "$TASKDATA"
printf 'data.location=%s\nconfirmation=off\nhooks=off\n' "$TASKDATA" > "$TASKRC"
node -e 'const p=["H","M","L"];const t=[];for(let i=0;i<+process.argv[1];i++){const x={description:`Bench task ${i}`,status:"pending",entry:"20260101T090000Z"};if(i%4<3)x.priority=p[i%4];t.push(x)}console.log(JSON.stringify(t))' \
    "$tasks" > "$work/taskwarrior.json"
task import "$work/taskwarrior.json" > /dev/null 2>&1
echo "tasks held by Taskwarrior: $(task count 2>/dev/null)"

# Times the commands in rounds of hyperfine runs, alternating between them, so that a change of
# the machine's load during the run weighs on every command alike; prints the median of all runs
# of each command, in milliseconds, one per line. Usage: timed <name> <command>...
rounds=5
timed() {
    local name=$1
    shift
    for ((round = 1; round <= rounds; round++)); do
        hyperfine -N --warmup 3 --runs $(((runs + rounds - 1) / rounds)) \
            --export-json "$work/$name-$round.json" "$@" > /dev/null
    done
    node -e '
const rounds = process.argv.slice(1).map((f) => require(f).results);
rounds[0].forEach((_, i) => {
  const times = rounds.flatMap((r) => r[i].times).sort((a, b) => a - b);
  console.log((times[Math.floor(times.length / 2)] * 1000).toFixed(2));
});' "$work/$name"-*.json
}
read -r cli_ms cli_json_ms curl_ms task_ms <<< "$(timed app "$binary cli list" "$binary cli list --json" \
    "curl -s -H 'Authorization: Bearer $token' $route" "task list" | tr '\n' ' ')"
echo "against the application: cli list $cli_ms ms, cli list --json $cli_json_ms ms, curl $curl_ms ms, task list $task_ms ms (medians)"

mcp=$("$driver" mcp "$calls" "$binary" mcp)
echo "mcp against the application: $mcp"
# One reply as the application's MCP server writes it, answered at once by the stand-in.
node -e '
const {spawn}=require("child_process");const p=spawn(process.argv[1],["mcp"],{stdio:["pipe","pipe","inherit"]});
const parts=[];p.stdout.on("data",c=>parts.push(c)).on("end",()=>{const all=Buffer.concat(parts);require("fs").writeFileSync(process.argv[2],all.subarray(all.indexOf(10)+1))});
p.stdin.end(JSON.stringify({jsonrpc:"2.0",id:0,method:"ping"})+"\n"+JSON.stringify({jsonrpc:"2.0",id:1,method:"tools/call",params:{name:"list_tasks",arguments:{}}})+"\n");' \
    "$binary" "$work/mcp-reply.txt"
driver_only=$("$driver" mcp "$calls" "$driver" mcp-standin "$work/mcp-reply.txt")
echo "mcp driver against a stand-in answering at once: $driver_only"

# The application's own answer, served at once by the stand-in.
node -e '
const s=require("net").connect(+process.argv[1],"127.0.0.1",()=>s.write(`GET /api/v1/tasks HTTP/1.1\r\nHost: 127.0.0.1:${process.argv[1]}\r\nAuthorization: Bearer ${process.argv[2]}\r\nConnection: close\r\n\r\n`));
const parts=[];s.on("data",c=>parts.push(c)).on("end",()=>require("fs").writeFileSync(process.argv[3],Buffer.concat(parts)));' \
    "$port" "$token" "$work/answer.bin"
standin_dir="$work/standin"
node "$here/fixed_answer_server.mjs" "$work/answer.bin" "$standin_dir" "$token" &
standin_pid=$!
trap 'kill "$standin_pid" 2>/dev/null || true; harness_cleanup' EXIT
standin_ready() { [[ -s "$standin_dir/api.json" ]]; }
wait_for 10 standin_ready
standin_port=$(json_field 'd.port' < "$standin_dir/api.json")
read -r standin_cli_ms standin_cli_json_ms standin_curl_ms <<< "$(ORVANE_DATA_DIR="$standin_dir" timed standin \
    "$binary cli list" "$binary cli list --json" \
    "curl -s -H 'Authorization: Bearer $token' http://127.0.0.1:$standin_port/api/v1/tasks" |
    tr '\n' ' ')"
standin_mcp=$(ORVANE_DATA_DIR="$standin_dir" "$driver" mcp "$calls" "$binary" mcp)
echo "mcp against the stand-in API: $standin_mcp"
kill "$standin_pid"
stop_server

median() { json_field 'd.medianMs' <<< "$1"; }
echo
echo "medians over $runs runs in $rounds alternating rounds, $tasks tasks ($(stat -c %s "$work/answer.bin") bytes of answer, $(stat -c %s "$work/mcp-reply.txt") bytes of MCP reply):"
awk -v n="$tasks" -v cli="$cli_ms" -v clij="$cli_json_ms" -v curl="$curl_ms" -v task="$task_ms" \
    -v mcp="$(median "$mcp")" -v drv="$(median "$driver_only")" \
    -v scli="$standin_cli_ms" -v sclij="$standin_cli_json_ms" -v scurl="$standin_curl_ms" \
    -v smcp="$(median "$standin_mcp")" 'BEGIN {
    mcp_goal = n >= 10000 ? 30 : 3
    printf "  orvane cli list %8.2f ms   cli list --json %8.2f ms   curl %8.2f ms   task list %8.2f ms\n", cli, clij, curl, task
    printf "  cli list / curl:         %5.2f (goal: below 1.00) %s\n", cli / curl, (cli < curl) ? "met" : "NOT MET"
    printf "  cli list --json / curl:  %5.2f\n", clij / curl
    printf "  task list / cli list:    %5.2f (goal: at least 4.00 at 1,000 tasks) %s\n", task / cli, (task >= 4 * cli) ? "met" : "NOT MET"
    printf "  MCP list_tasks call:     %5.2f ms median, of which the driver and the pipe alone %.2f ms (goal: under %d ms) %s\n", mcp, drv, mcp_goal, (mcp < mcp_goal) ? "met" : "NOT MET"
    printf "  against the stand-in API answering at once: cli list %.2f ms, cli list --json %.2f ms, curl %.2f ms, MCP call %.2f ms median\n", scli, sclij, scurl, smcp
}'
