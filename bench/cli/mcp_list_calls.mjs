// Times sequential "tools/call" requests of list_tasks in one MCP session: each request is
// written only after the previous reply arrived; every call is timed on its own.
// Usage: node mcp_list_calls.mjs <orvane executable> <calls>   (ORVANE_DATA_DIR from the caller)
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";

const [binary, countText] = process.argv.slice(2);
const calls = Number(countText ?? 1000);
const server = spawn(binary, ["mcp"], { stdio: ["pipe", "pipe", "inherit"] });
const lines = createInterface({ input: server.stdout });
const waiting = [];
lines.on("line", (line) => waiting.shift()?.(line));
const send = (message) =>
  new Promise((resolve) => {
    waiting.push(resolve);
    server.stdin.write(JSON.stringify(message) + "\n");
  });

await send({ jsonrpc: "2.0", id: 0, method: "initialize", params: {} });
let failed = 0;
let tasks = 0;
const times = [];
const started = process.hrtime.bigint();
for (let id = 1; id <= calls; id++) {
  const before = process.hrtime.bigint();
  const line = await send({
    jsonrpc: "2.0",
    id,
    method: "tools/call",
    params: { name: "list_tasks", arguments: {} },
  });
  times.push(Number(process.hrtime.bigint() - before) / 1e6);
  // Only the first reply is decoded in full, so that the driver's own parsing stays out of the
  // figure; the others are checked by their fixed ending.
  if (id === 1) {
    const reply = JSON.parse(line);
    if (reply.result?.isError !== false) failed++;
    else tasks = JSON.parse(reply.result.content[0].text).length;
  } else if (!line.endsWith('"isError":false}}')) {
    failed++;
  }
}
const elapsedMs = Number(process.hrtime.bigint() - started) / 1e6;
server.stdin.end();
times.sort((a, b) => a - b);
const at = (q) =>
  +times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(3);
console.log(
  JSON.stringify({
    calls,
    tasksPerList: tasks,
    failed,
    totalMs: Math.round(elapsedMs),
    meanMs: +(elapsedMs / calls).toFixed(3),
    medianMs: at(0.5),
    p99Ms: at(0.99),
  }),
);
process.exitCode = failed ? 1 : 0;
