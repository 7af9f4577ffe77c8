// One MCP session against `orvane mcp` through the official TypeScript SDK client over stdio:
// connect, list the tools, add a task, list it, complete it, and one refused call.
// Usage: node mcp_session.mjs <orvane executable> <data directory> [id of a task added by the CLI]
import assert from "node:assert/strict";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [binary, dataDir, cliTaskId] = process.argv.slice(2);
if (!binary || !dataDir) {
  console.error("usage: node mcp_session.mjs <orvane> <data dir> [cli task id]");
  process.exit(2);
}

const expectedTools = [
  "list_tasks", "get_daily_summary", "create_task", "batch_create_tasks", "update_task",
  "complete_task", "soft_delete_task", "restore_task", "defer_task", "add_subtask",
  "toggle_subtask", "delete_subtask", "notify_task",
];

function text(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, "text");
  return result.content[0].text;
}

// A successful call's text is the API's data as indented JSON.
async function callOk(client, name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, false, `${name} failed: ${text(result)}`);
  return JSON.parse(text(result));
}

const transport = new StdioClientTransport({
  command: binary,
  args: ["mcp"],
  env: { ...process.env, ORVANE_DATA_DIR: dataDir },
  stderr: "inherit",
});
const client = new Client({ name: "orvane-e2e", version: "1.0.0" });

try {
  await client.connect(transport);
  assert.deepEqual(client.getServerVersion(), { name: "orvane", version: "0.1.7" });
  assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
  console.log("ok: connected to the MCP server");

  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((tool) => tool.name), expectedTools);
  assert.deepEqual(tools[2].inputSchema.required, ["title"]);
  console.log("ok: the 13 tools are listed in order");

  const title = `E2E via MCP ${Date.now()}`;
  const created = await callOk(client, "create_task", {
    title, priority: "P1", estimatedMin: 25, subtasks: ["first step"],
  });
  assert.equal(created.title, title);
  assert.equal(created.status, "pending");
  assert.equal(created.subtasks.length, 1);
  console.log(`ok: create_task made ${created.id}`);

  const listed = await callOk(client, "list_tasks", { query: title });
  assert.deepEqual(listed.map((task) => task.id), [created.id]);
  if (cliTaskId) {
    const everything = await callOk(client, "list_tasks", {});
    assert.ok(everything.some((task) => task.id === cliTaskId), "the task added by the CLI is listed");
  }
  console.log("ok: list_tasks finds it");

  const completed = await callOk(client, "complete_task", { id: created.id });
  assert.equal(completed.status, "completed");
  const done = await callOk(client, "list_tasks", { status: "completed", query: title });
  assert.deepEqual(done.map((task) => task.id), [created.id]);
  console.log("ok: complete_task completed it");

  const refused = await client.callTool({ name: "complete_task", arguments: {} });
  assert.equal(refused.isError, true);
  assert.equal(text(refused), "[INVALID_PARAMS] Missing required string parameter: id");
  const missing = await client.callTool({ name: "restore_task", arguments: { id: "no-such-task" } });
  assert.equal(missing.isError, true);
  assert.match(text(missing), /^\[HTTP_ERROR\] /);
  console.log("ok: refusals come back as error results");
} finally {
  await client.close();
}
console.log("mcp session passed");
