// Today's list in the real main window: a task added in the inline field, completed and brought
// back by the undo notice, deleted and brought back by it, and restored from Recently Deleted,
// among fifteen other tasks; each step checked on the page and in the store.
import assert from "node:assert/strict";
import { appSuite, Key, textOf, waitFor } from "../support.mjs";

const TEXTS = {
  en: {
    title: "Write the release notes",
    add: "Add task",
    complete: "Complete task",
    remove: "Delete task",
    undo: "Undo",
    deleted: (title) => `Deleted "${title}"`,
    restore: "Restore",
    other: "Errand",
  },
  zh: {
    title: "整理发布说明",
    add: "添加任务",
    complete: "完成任务",
    remove: "删除任务",
    undo: "撤销",
    deleted: (title) => `已删除「${title}」`,
    restore: "撤回",
    other: "杂事",
  },
};

// Tasks already on the day when the flows begin.
const BUSY_DAY = 15;

const undoNotice = (app) => app.find('.ov-root-notice-undo[role="status"]');

for (const [language, t] of Object.entries(TEXTS)) {
  appSuite(`today's list (${language})`, `tasks-${language}`, language, (flow) => {
    // The undo notice once lost a person's click with a full day on screen while the machine was
    // busy: the list's reload and redraw then take long, so the flows run among fifteen others.
    flow("starts from a full day of tasks added through the CLI", async (app) => {
      for (let i = 1; i <= BUSY_DAY; i += 1) await app.cli("add", `${t.other} ${i}`, "--priority", "P3", "--est", "15");
      const others = async () => (await app.cardTitles()).filter((title) => title.startsWith(`${t.other} `));
      await waitFor(`the ${BUSY_DAY} cards`, async () => (await others()).length === BUSY_DAY);
    });

    flow("adds a task in the inline field", async (app) => {
      const field = await app.find(`[data-testid="inline-add"] input[aria-label="${t.add}"]`);
      await field.click();
      await field.sendKeys(t.title, Key.ENTER);
      await app.card(t.title);
      const stored = await app.storedWhen(t.title, "is stored", (task) => task.status === "pending");
      assert.equal(stored.deletedAt, null);
      assert.equal(await field.getAttribute("value"), "", "the field is empty again");
      await app.shot(`tasks-${language}-added`);
    });

    flow("completes the task and brings it back with the undo notice", async (app) => {
      await app.hoverClick(() => app.card(t.title), t.complete);
      await app.noCard(t.title);
      await app.storedWhen(t.title, "is completed", (task) => task.status === "completed");
      const notice = await undoNotice(app);
      assert.ok((await textOf(notice)).includes(t.title), await textOf(notice));
      await app.click(await app.button(t.undo, notice));
      await app.card(t.title);
      await app.storedWhen(t.title, "is pending again", (task) => task.status === "pending");
    });

    flow("deletes the task and brings it back with the undo notice", async (app) => {
      await app.hoverClick(() => app.card(t.title), t.remove);
      await app.noCard(t.title);
      await app.storedWhen(t.title, "is deleted", (task) => task.deletedAt !== null);
      const notice = await undoNotice(app);
      assert.ok((await textOf(notice)).includes(t.deleted(t.title)), await textOf(notice));
      await app.click(await app.button(t.undo, notice));
      await app.card(t.title);
      await app.storedWhen(t.title, "is restored", (task) => task.deletedAt === null);
    });

    flow("restores a deleted task from Recently Deleted", async (app) => {
      await app.hoverClick(() => app.card(t.title), t.remove);
      await app.noCard(t.title);
      await app.storedWhen(t.title, "is deleted", (task) => task.deletedAt !== null);
      // The undo notice lies over the end of the list, where Recently Deleted is, and a pointer
      // over it holds it: the pointer goes to the header and the notice runs out first.
      await app.driver.actions().move({ x: 0, y: 0 }).perform();
      await waitFor("the undo notice to run out", async () => (await app.texts(".ov-root-notice-undo")).length === 0);
      await app.click(await app.find('[data-testid="deleted-toggle"]'));
      const row = await app.findWithText('[data-testid="deleted-task"]', t.title);
      await app.shot(`tasks-${language}-recently-deleted`);
      await app.click(await app.button(t.restore, row));
      await app.card(t.title);
      await app.storedWhen(t.title, "is restored", (task) => task.deletedAt === null);
    });
  });
}
