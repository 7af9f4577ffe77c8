import { describe, expect, it } from "vitest";
import type { Snapshot, Task } from "../records";
import { testSnapshot } from "../testing/snapshots";
import { testTask as task } from "../testing/tasks";
import {
  applyReorderSubtasks,
  applyToggleComplete,
  applyToggleSubtask,
  planAddToFocusQueue,
  planSetFocusState,
  planToggleFocus,
} from "./focusRules";

const NOW = new Date("2025-03-07T10:00:00.000Z");
const MINUTES_AGO = (m: number) => new Date(NOW.getTime() - m * 60_000).toISOString();

function snapshot(todayTasks: Task[], rolloverTasks: Task[] = []): Snapshot {
  return testSnapshot({ todayTasks, rolloverTasks });
}

const running = (id: string, updatedAt: string, startedMinutesAgo = 10) =>
  task(id, { isFocused: true, focusStartedAt: MINUTES_AGO(startedMinutesAgo), updatedAt });
const paused = (id: string, updatedAt: string) => task(id, { isFocused: true, updatedAt });

function focusView(s: Snapshot) {
  return Object.fromEntries(
    [...s.todayTasks, ...s.rolloverTasks].map((t) => [
      t.id,
      t.isFocused ? (t.focusStartedAt ? "running" : "paused") : "-",
    ]),
  );
}

describe("focus-slot rule", () => {
  it("evicts the paused task first when a fifth one starts", () => {
    const s = snapshot([
      running("a", "2025-03-07T07:00:00Z"),
      paused("b", "2025-03-07T09:00:00Z"),
      running("c", "2025-03-07T08:00:00Z"),
      running("d", "2025-03-07T08:30:00Z"),
      task("e"),
    ]);
    const plan = planToggleFocus(s, "e", NOW);
    expect(plan.evictedId).toBe("b");
    expect(plan.pausedIds).toEqual(["a", "c", "d"]);
    expect(focusView(plan.snapshot)).toEqual({ a: "paused", b: "-", c: "paused", d: "paused", e: "running" });
  });

  it("evicts the least recently updated when all four run, and books their time", () => {
    const s = snapshot(
      [
        running("a", "2025-03-07T09:00:00Z"),
        running("b", "2025-03-07T06:00:00Z"),
        running("c", "2025-03-07T08:00:00Z"),
      ],
      [running("d", "2025-03-07T07:00:00Z"), task("e", { scheduledDate: "2025-03-06" })],
    );
    const plan = planToggleFocus(s, "e", NOW);
    expect(plan.evictedId).toBe("b");
    const all = [...plan.snapshot.todayTasks, ...plan.snapshot.rolloverTasks];
    expect(all.filter((t) => t.isFocused)).toHaveLength(4);
    expect(all.filter((t) => t.focusStartedAt)).toHaveLength(1);
    expect(all.find((t) => t.id === "b")).toMatchObject({ isFocused: false, actualSec: 600 });
  });

  it("resuming a paused task pauses the running one; pausing touches nothing else", () => {
    const s = snapshot([running("a", "2025-03-07T07:00:00Z"), paused("b", "2025-03-07T07:00:00Z")]);
    const resume = planToggleFocus(s, "b", NOW);
    expect([resume.evictedId, resume.pausedIds]).toEqual([null, ["a"]]);
    expect(focusView(resume.snapshot)).toEqual({ a: "paused", b: "running" });

    const pauseOnly = planToggleFocus(s, "a", NOW);
    expect(pauseOnly.pausedIds).toEqual([]);
    expect(focusView(pauseOnly.snapshot)).toEqual({ a: "paused", b: "paused" });
  });

  it("still plans the commands for a task the snapshot does not show, without changing it", () => {
    const s = snapshot([running("a", "2025-03-07T07:00:00Z")]);
    const plan = planToggleFocus(s, "elsewhere", NOW);
    expect(plan.pausedIds).toEqual(["a"]);
    expect(plan.snapshot).toBe(s);
  });
});

describe("focus queue and states", () => {
  it("queues without a running timer and leaves the others alone", () => {
    const s = snapshot([running("a", "x"), paused("b", "x"), paused("c", "x"), task("d")]);
    const plan = planAddToFocusQueue(s, "d", NOW)!;
    expect(plan.evictedId).toBeNull();
    expect(focusView(plan.snapshot)).toEqual({ a: "running", b: "paused", c: "paused", d: "paused" });
    expect(planAddToFocusQueue(s, "b", NOW)).toBeNull();
    expect(planAddToFocusQueue(s, "nowhere", NOW)).toBeNull();
  });

  it("a waiting state stops the timer and keeps the old message when none is given", () => {
    const s = snapshot([running("a", "x", 2), task("b", { isFocused: true, attentionMessage: "old" })]);
    const waiting = planSetFocusState(s, "a", "waiting", "on review", NOW).snapshot.todayTasks[0];
    expect(waiting).toMatchObject({
      focusState: "waiting",
      attentionMessage: "on review",
      focusStartedAt: null,
      actualSec: 120,
    });
    const review = planSetFocusState(s, "b", "needs_attention", null, NOW).snapshot.todayTasks[1];
    expect(review.attentionMessage).toBe("old");

    const focusing = planSetFocusState(s, "b", "focusing", "ignored", NOW);
    expect(focusing.pausedIds).toEqual(["a"]);
    expect(focusing.snapshot.todayTasks[1]).toMatchObject({
      attentionMessage: null,
      focusStartedAt: NOW.toISOString(),
    });
  });
});

describe("subtasks and completion", () => {
  const sub = (id: string, completed: boolean, sortOrder = 0) => ({
    id,
    taskId: "p",
    title: id,
    completed,
    sortOrder,
    createdAt: "2025-03-07T08:00:00Z",
  });

  it("completes the parent when its last open subtask is done, unless the setting is off", () => {
    const parent = running("p", "x");
    parent.subtasks = [sub("s1", true), sub("s2", false)];
    const flip = applyToggleSubtask(snapshot([parent]), "s2", NOW);
    expect(flip.markedDone).toBe(true);
    expect(flip.snapshot.todayTasks[0]).toMatchObject({ status: "completed", isFocused: false, focusStartedAt: null });

    const off = snapshot([parent]);
    off.settings = { ...off.settings, autoCompleteOnSubtasksDone: false };
    expect(applyToggleSubtask(off, "s2", NOW).snapshot.todayTasks[0].status).toBe("pending");

    const reopened = applyToggleSubtask(flip.snapshot, "s1", NOW);
    expect(reopened.markedDone).toBe(false);
    expect(reopened.snapshot.todayTasks[0]).toMatchObject({ status: "pending", completedAt: null });
  });

  it("orders listed subtasks first and renumbers them", () => {
    const parent = task("p", { subtasks: [sub("a", false, 0), sub("b", false, 1), sub("c", false, 2)] });
    const order = applyReorderSubtasks(snapshot([parent]), "p", ["c", "a"]).todayTasks[0].subtasks;
    expect(order.map((s) => [s.id, s.sortOrder])).toEqual([
      ["c", 0],
      ["a", 1],
      ["b", 2],
    ]);
  });

  it("completion books the running time; reopening clears completedAt", () => {
    const s = snapshot([running("a", "x", 1)]);
    const done = applyToggleComplete(s, "a", NOW);
    expect(done.todayTasks[0]).toMatchObject({ status: "completed", actualSec: 60, completedAt: NOW.toISOString() });
    expect(applyToggleComplete(done, "a", NOW).todayTasks[0]).toMatchObject({ status: "pending", completedAt: null });
  });
});
