// A task alert in the real main window, raised by the page's plan tick for a task due within
// minutes, and each of its buttons: "Focus Now" puts the task into focus, "Defer 1h" moves its
// due time an hour later, "Got it" only closes the alert; the store shows each outcome.
import assert from "node:assert/strict";
import { appSuite, waitFor } from "../support.mjs";

const TEXTS = {
  en: {
    focus: "Focus Now",
    defer: "Defer 1h",
    dismiss: "Got it",
    tasks: { focus: "Call the supplier", defer: "Renew the permit", dismiss: "Check the mailbox" },
  },
  zh: {
    focus: "立即专注",
    defer: "顺延 1h",
    dismiss: "知道了",
    tasks: { focus: "联系供应商", defer: "续办许可证", dismiss: "查看信箱" },
  },
};

const MINUTE_MS = 60 * 1000;

for (const [language, t] of Object.entries(TEXTS)) {
  appSuite(`task alerts (${language})`, `alerts-${language}`, language, (flow) => {
    /** Adds a P0 task due in five minutes and returns the alert banner raised for it. */
    const raise = async (app, title) => {
      const due = new Date(Date.now() + 5 * MINUTE_MS);
      due.setUTCSeconds(0, 0);
      await app.cli("add", title, "--priority", "P0", "--due", due.toISOString());
      await app.main();
      const banner = await app.findWithText('[data-testid="task-alert-banner"]', title);
      return { banner, dueAt: due.toISOString() };
    };
    const closed = (app, title) =>
      waitFor(`the alert for "${title}" to close`, async () => {
        const banners = await app.texts('[data-testid="task-alert-banner"]');
        return !banners.some((text) => text.includes(title));
      });

    flow('"Focus Now" puts the task into focus', async (app) => {
      const { banner } = await raise(app, t.tasks.focus);
      await app.shot(`alert-${language}-banner`);
      await app.click(await app.button(t.focus, banner));
      await closed(app, t.tasks.focus);
      await app.storedWhen(t.tasks.focus, "is in focus", (task) => task.isFocused);
    });

    flow('"Defer 1h" moves the due time an hour later', async (app) => {
      const { banner, dueAt } = await raise(app, t.tasks.defer);
      await app.click(await app.button(t.defer, banner));
      await closed(app, t.tasks.defer);
      const deferred = await app.storedWhen(t.tasks.defer, "is deferred", (task) => task.dueAt !== dueAt);
      assert.equal(Date.parse(deferred.dueAt) - Date.parse(dueAt), 60 * MINUTE_MS);
    });

    flow('"Got it" closes the alert and changes nothing', async (app) => {
      const { banner, dueAt } = await raise(app, t.tasks.dismiss);
      await app.click(await app.button(t.dismiss, banner));
      await closed(app, t.tasks.dismiss);
      const task = await app.stored(t.tasks.dismiss);
      assert.equal(task.dueAt, dueAt);
      assert.equal(task.isFocused, false);
    });
  });
}
