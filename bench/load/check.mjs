// Compares what the load run acknowledged with what the store holds: every acknowledged create
// is stored, and each task holds its last acknowledged title and focus state, or one whose
// request got no answer (the server may have stored it after the client gave up on it).
// Usage: node check.mjs <load result JSON> <stored rows: id, title, focus state, tab-separated>
import { readFileSync } from "node:fs";

const [resultPath, rowsPath] = process.argv.slice(2);
const result = JSON.parse(readFileSync(resultPath, "utf8"));
const stored = new Map();
for (const line of readFileSync(rowsPath, "utf8").split("\n")) {
  if (!line) continue;
  const [id, title, focusState] = line.split("\t");
  stored.set(id, { title, focusState });
}
const missing = result.created.filter((id) => !stored.has(id));
const holds = (value, id, acked, unanswered) =>
  value === acked || (unanswered[id] ?? []).includes(value);
const wrongTitles = Object.entries(result.titles).filter(
  ([id, title]) =>
    !holds(stored.get(id)?.title, id, title, result.unansweredTitles),
);
const wrongStates = Object.entries(result.focusStates).filter(
  ([id, state]) =>
    stored.has(id) &&
    !holds(stored.get(id).focusState, id, state, result.unansweredStates),
);
// Creates that were stored although the client gave up on them: a retry would store them twice.
const unansweredStored = Math.max(0, stored.size - result.created.length);
process.stdout.write(
  JSON.stringify({
    acknowledgedCreates: result.created.length,
    storedLoadTasks: stored.size,
    missing: missing.length,
    wrongTitles: wrongTitles.length,
    wrongFocusStates: wrongStates.length,
    storedWithoutAnswer: unansweredStored,
  }),
);
