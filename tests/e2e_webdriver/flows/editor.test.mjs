// The card editor in the real main window: "+1h" defers the task at once, and saving the editor
// afterwards keeps the deferral instead of writing the editor's older times back.
import assert from "node:assert/strict";
import { appSuite, textOf, waitFor } from "../support.mjs";

const TEXTS = {
  en: {
    title: "Prepare the demo",
    edit: "Click to edit priority, estimate or time range",
    defer: "Defer 1 hour",
    save: "Save",
  },
  zh: { title: "准备演示", edit: "点击编辑优先级、时长或时间范围", defer: "顺延 1 小时", save: "保存" },
};

const HOUR_MS = 3600 * 1000;
/** The local clock time of an instant as the cards show it. */
const clock = (iso) => {
  const at = new Date(iso);
  return `${String(at.getHours()).padStart(2, "0")}:${String(at.getMinutes()).padStart(2, "0")}`;
};
/** A whole minute `hours` from now, as the store writes instants. */
const fromNow = (hours) => {
  const at = new Date(Date.now() + hours * HOUR_MS);
  at.setUTCSeconds(0, 0);
  return at.toISOString();
};

for (const [language, t] of Object.entries(TEXTS)) {
  appSuite(`card editor (${language})`, `editor-${language}`, language, (flow) => {
    flow('keeps "+1h" when the editor is saved afterwards', async (app) => {
      const startAt = fromNow(2);
      const dueAt = fromNow(3);
      await app.cli("add", t.title, "--start", startAt, "--due", dueAt);
      await app.hoverClick(() => app.card(t.title), t.edit);
      const editor = await app.find('[data-testid="task-editor"]');
      await app.click(await app.button(t.defer, editor));
      const deferred = await app.storedWhen(t.title, "is deferred", (task) => task.dueAt !== dueAt);
      assert.equal(Date.parse(deferred.dueAt) - Date.parse(dueAt), HOUR_MS, "due an hour later");
      // A person saves once the card shows the new time.
      const shown = clock(deferred.dueAt);
      await waitFor(`the card to show the due time ${shown}`, async () =>
        (await textOf(await app.card(t.title))).includes(shown),
      );
      await app.shot(`editor-${language}-deferred`);
      await app.click(await app.button(t.save, editor));
      await waitFor("the editor to close", async () => {
        const open = await app.driver.findElements({ css: '[data-testid="task-editor"]' });
        return open.length === 0;
      });
      // The save has reached the store when the page reloads after it; give it the time a
      // change takes and read again.
      const saved = await app
        .storedWhen(t.title, "saved", (task) => task.updatedAt !== deferred.updatedAt)
        .catch(() => app.stored(t.title));
      // The same instants, in whichever form the save wrote them.
      const instants = (task) => ({ startAt: Date.parse(task.startAt), dueAt: Date.parse(task.dueAt) });
      assert.deepEqual(instants(saved), instants(deferred), "the deferral is kept");
    });
  });
}
