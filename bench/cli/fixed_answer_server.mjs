// A stand-in for the local API that answers every connection with the same bytes, so that the
// clients' own share of a request can be timed apart from the application's.
// Usage: node fixed_answer_server.mjs <file of the whole raw answer> <data dir> <token>
// Writes api.json naming itself into the data dir, then serves until it is killed.
import { readFileSync, writeFileSync, renameSync, mkdirSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";

const [answerFile, dataDir, token] = process.argv.slice(2);
const answer = readFileSync(answerFile);
const server = createServer((socket) => {
  let head = Buffer.alloc(0);
  const onData = (chunk) => {
    head = Buffer.concat([head, chunk]);
    if (head.indexOf("\r\n\r\n") < 0) return;
    socket.off("data", onData);
    socket.end(answer);
  };
  socket.on("data", onData);
  socket.on("error", () => {});
});
server.listen(0, "127.0.0.1", () => {
  mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  const file = {
    host: "127.0.0.1",
    port: server.address().port,
    token,
    pid: process.pid,
    version: "0.1.7",
  };
  const path = join(dataDir, "api.json");
  writeFileSync(path + ".tmp", JSON.stringify(file, null, 2), { mode: 0o600 });
  renameSync(path + ".tmp", path);
});
