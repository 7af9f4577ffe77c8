// A burst of agents against the running application's local API: `clients` clients, each sending
// one request at a time on a connection of its own, for `seconds` seconds. Each request is a
// create with one subtask (35 %), a title update of one of the client's own tasks (20 %), a
// focus-state toggle of one of them (15 %) or a read of the task list (30 %). A client waits at
// most 3 s for an answer, as the command-line client does.
// Writes one JSON document to standard output: per kind the count, the acknowledged count, the
// failures by cause and the latencies (ms) of the acknowledged requests; and what every
// acknowledged write left behind (the ids created, the last title each updated task was given)
// and what a write that got no answer may have left behind after it.
// Usage: node load.mjs <api.json> <clients> <seconds>
import { readFileSync } from "node:fs";
import http from "node:http";
import { availableParallelism } from "node:os";
import {
  isMainThread,
  parentPort,
  Worker,
  workerData,
} from "node:worker_threads";

const [discoveryPath, clientsText = "200", secondsText = "60"] =
  process.argv.slice(2);
const discovery = JSON.parse(readFileSync(discoveryPath, "utf8"));
const clients = Number(clientsText);
const seconds = Number(secondsText);
const RECEIVE_LIMIT_MS = 3000;

const kinds = ["create", "update", "focus", "read"];
const stats = Object.fromEntries(
  kinds.map((kind) => [
    kind,
    { sent: 0, acked: 0, latencies: [], failures: {}, slowestMs: 0 },
  ]),
);
const created = [];
const titles = new Map();
const focusStates = new Map();
// Values whose requests got no answer: the server may have stored them all the same, even after
// a later acknowledged one (a request the client gave up on can still wait in the listen queue).
const unansweredTitles = new Map();
const unansweredStates = new Map();
const remember = (map, id, value) =>
  map.set(id, [...(map.get(id) ?? []), value]);

function pickKind() {
  const roll = Math.random() * 100;
  if (roll < 35) return "create";
  if (roll < 55) return "update";
  if (roll < 70) return "focus";
  return "read";
}

function request(method, path, body) {
  return new Promise((resolve) => {
    const payload = body === undefined ? undefined : JSON.stringify(body);
    const started = process.hrtime.bigint();
    const elapsed = () => Number(process.hrtime.bigint() - started) / 1e6;
    const req = http.request(
      {
        host: discovery.host,
        port: discovery.port,
        method,
        path,
        agent: false,
        headers: {
          authorization: `Bearer ${discovery.token}`,
          connection: "close",
          ...(payload === undefined
            ? {}
            : {
                "content-type": "application/json",
                "content-length": Buffer.byteLength(payload),
              }),
        },
      },
      (res) => {
        const chunks = [];
        res.on("data", (chunk) => chunks.push(chunk));
        res.on("end", () => {
          let json = null;
          try {
            json = JSON.parse(Buffer.concat(chunks).toString("utf8"));
          } catch {
            json = null;
          }
          resolve({ status: res.statusCode, json, ms: elapsed() });
        });
        res.on("error", (error) =>
          resolve({ error: error.code || String(error), ms: elapsed() }),
        );
      },
    );
    // The whole exchange, from the connection on, gets the client's receive limit.
    const limit = setTimeout(
      () =>
        req.destroy(Object.assign(new Error("timeout"), { code: "TIMEOUT" })),
      RECEIVE_LIMIT_MS,
    );
    req.on("close", () => clearTimeout(limit));
    req.on("error", (error) =>
      resolve({ error: error.code || String(error), ms: elapsed() }),
    );
    if (payload !== undefined) req.write(payload);
    req.end();
  });
}

async function client(index, deadline) {
  const own = [];
  let n = 0;
  while (Date.now() < deadline) {
    let kind = pickKind();
    if ((kind === "update" || kind === "focus") && own.length === 0)
      kind = "create";
    const entry = stats[kind];
    entry.sent += 1;
    let answer;
    let onAck = () => {};
    let onMiss = () => {};
    if (kind === "create") {
      const title = `Load ${index}-${n++}: review the change set`;
      answer = await request("POST", "/api/v1/tasks", {
        title,
        subtasks: ["read the diff"],
      });
      onAck = () => {
        const id = answer.json?.data?.id;
        if (id) {
          own.push(id);
          created.push(id);
          titles.set(id, title);
        }
      };
    } else if (kind === "update") {
      const id = own[Math.floor(Math.random() * own.length)];
      const title = `Load ${index}-${n++}: renamed`;
      answer = await request(
        "PATCH",
        `/api/v1/tasks/${encodeURIComponent(id)}`,
        { title },
      );
      onAck = () => {
        titles.set(id, title);
      };
      onMiss = () => remember(unansweredTitles, id, title);
    } else if (kind === "focus") {
      const id = own[Math.floor(Math.random() * own.length)];
      const state = focusStates.get(id) === "waiting" ? "focusing" : "waiting";
      answer = await request(
        "POST",
        `/api/v1/tasks/${encodeURIComponent(id)}/notify`,
        { state, autoFocus: false },
      );
      onAck = () => {
        focusStates.set(id, state);
      };
      onMiss = () => remember(unansweredStates, id, state);
    } else {
      answer = await request("GET", "/api/v1/tasks");
    }
    const ok =
      !answer.error &&
      answer.status >= 200 &&
      answer.status < 300 &&
      answer.json?.ok === true;
    entry.slowestMs = Math.max(entry.slowestMs, answer.ms);
    if (ok) {
      entry.acked += 1;
      entry.latencies.push(answer.ms);
      onAck();
    } else {
      const cause = answer.error ?? `HTTP ${answer.status}`;
      entry.failures[cause] = (entry.failures[cause] ?? 0) + 1;
      if (answer.error) onMiss();
    }
  }
}

function percentile(sorted, p) {
  if (sorted.length === 0) return null;
  return sorted[
    Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))
  ];
}

// The clients are spread over worker threads, each with an event loop of its own, so that the
// load generator is not what limits the rate on a machine where one core is not enough for it.
const threadCount = Math.max(1, Math.min(clients, availableParallelism(), 8));

if (!isMainThread) {
  const { first, count, deadline } = workerData;
  await Promise.all(
    Array.from({ length: count }, (_, i) => client(first + i, deadline)),
  );
  parentPort.postMessage({
    stats,
    created,
    titles: [...titles],
    focusStates: [...focusStates],
    unansweredTitles: [...unansweredTitles],
    unansweredStates: [...unansweredStates],
  });
} else {
  const started = Date.now();
  const deadline = started + seconds * 1000;
  const parts = await Promise.all(
    Array.from({ length: threadCount }, (_, t) => {
      const first = Math.floor((t * clients) / threadCount);
      const count = Math.floor(((t + 1) * clients) / threadCount) - first;
      return new Promise((resolve, reject) => {
        const worker = new Worker(new URL(import.meta.url), {
          argv: process.argv.slice(2),
          workerData: { first, count, deadline },
        });
        worker.once("message", resolve);
        worker.once("error", reject);
      });
    }),
  );
  const wallSeconds = (Date.now() - started) / 1000;
  for (const part of parts) {
    for (const kind of kinds) {
      const entry = stats[kind];
      const other = part.stats[kind];
      entry.sent += other.sent;
      entry.acked += other.acked;
      entry.latencies.push(...other.latencies);
      entry.slowestMs = Math.max(entry.slowestMs, other.slowestMs);
      for (const [cause, n] of Object.entries(other.failures)) {
        entry.failures[cause] = (entry.failures[cause] ?? 0) + n;
      }
    }
    created.push(...part.created);
    for (const [id, value] of part.titles) titles.set(id, value);
    for (const [id, value] of part.focusStates) focusStates.set(id, value);
    for (const [id, value] of part.unansweredTitles)
      unansweredTitles.set(id, value);
    for (const [id, value] of part.unansweredStates)
      unansweredStates.set(id, value);
  }

  const summary = {};
  for (const kind of kinds) {
    const entry = stats[kind];
    const sorted = entry.latencies.sort((x, y) => x - y);
    summary[kind] = {
      sent: entry.sent,
      acked: entry.acked,
      failures: entry.failures,
      p50: percentile(sorted, 50),
      p99: percentile(sorted, 99),
      max: entry.slowestMs,
    };
  }
  process.stdout.write(
    JSON.stringify({
      wallSeconds,
      threads: threadCount,
      requestsPerSecond:
        kinds.reduce((sum, kind) => sum + stats[kind].sent, 0) / wallSeconds,
      kinds: summary,
      created,
      titles: Object.fromEntries(titles),
      focusStates: Object.fromEntries(focusStates),
      unansweredTitles: Object.fromEntries(unansweredTitles),
      unansweredStates: Object.fromEntries(unansweredStates),
    }),
  );
}
