#!/usr/bin/env bash
# Benchmark of the client modes against a running application holding 1,000 tasks:
# `orvane cli list` timed by hyperfine (goal: median under 10 ms), and 1,000 sequential
# list_tasks tool calls in one MCP session (goal: under 2 s in all).
# Usage: bench/cli/run.sh <orvane executable (release build)> [<stand-in API host>]
# The stand-in host serves the real local API over the real store; it is used only when the
# application does not bring up its local API.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tests/e2e_clients/harness.sh"
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/setup.sh installs it)"; exit 1; }

start_server
export ORVANE_DATA_DIR="$data_dir"
echo "measuring against $server"

# 1,000 tasks in one batch request.
node -e 'const t=[];for(let i=0;i<1000;i++)t.push({title:`Bench task ${i}`,priority:`P${i%4}`,estimatedMin:15+i%60,subtasks:i%10?[]:["a","b"]});console.log(JSON.stringify({tasks:t}))' \
    | "$binary" cli batch-add --stdin > /dev/null
count=$("$binary" cli --json list | node -e 'let s="";process.stdin.on("data",c=>s+=c).on("end",()=>console.log(JSON.parse(s).data.length))')
echo "tasks held by the application: $count"

hyperfine --warmup 10 --runs 200 -N --export-json "$work/cli-list.json" "$binary cli list" >&2
node -e 'const r=require(process.argv[1]).results[0];const ms=x=>(x*1000).toFixed(2);console.log(`cli list: median ${ms(r.median)} ms, mean ${ms(r.mean)} ms, min ${ms(r.min)} ms, max ${ms(r.max)} ms over ${r.times.length} runs (goal: median under 10 ms)`)' "$work/cli-list.json"

result=$(node "$here/mcp_list_calls.mjs" "$binary" 1000)
node -e 'const r=JSON.parse(process.argv[1]);console.log(`mcp: ${r.calls} sequential list_tasks calls of ${r.tasksPerList} tasks each in ${r.totalMs} ms (${r.meanMs} ms per call, ${r.failed} failed; goal: under 2000 ms in all)`)' "$result"
stop_server
