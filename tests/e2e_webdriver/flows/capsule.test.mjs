// The main window's two shapes in the real application: the panel docked into the capsule and
// back, with the stored window mode and the window's own size following; the capsule's quick
// switch opened from its title and closed by its close button.
import assert from "node:assert/strict";
import { appSuite, textOf, waitFor } from "../support.mjs";

const TEXTS = {
  en: {
    dock: "Collapse to Capsule",
    expand: "Expand Main Panel",
    startFocus: "Start focus",
    close: "Close",
    heading: "Quick Switch Task",
    tasks: ["Draft the agenda", "Send the minutes"],
  },
  zh: {
    dock: "收起为胶囊",
    expand: "展开主面板",
    startFocus: "开始专注",
    close: "关闭",
    heading: "快切专注任务",
    tasks: ["起草议程", "发送纪要"],
  },
};

const present = (app, css) => app.driver.findElements({ css }).then((found) => found.length > 0);

for (const [language, t] of Object.entries(TEXTS)) {
  appSuite(`capsule (${language})`, `capsule-${language}`, language, (flow) => {
    flow("switches the panel to the capsule and back", async (app) => {
      for (const title of t.tasks) await app.cli("add", title);
      await app.hoverClick(() => app.card(t.tasks[0]), t.startFocus);
      await app.storedWhen(t.tasks[0], "is in focus", (task) => task.isFocused);
      const panelRect = await app.driver.manage().window().getRect();

      await app.click(await app.button(t.dock));
      await app.find('[data-testid="capsule-focused"]');
      await waitFor("the stored capsule mode", async () => (await app.storedSettings()).windowMode === "capsule");
      const capsuleRect = await waitFor("the window to take the capsule's size", async () => {
        const rect = await app.driver.manage().window().getRect();
        return rect.height < 120 ? rect : undefined;
      });
      assert.ok(capsuleRect.width < panelRect.width, `capsule ${capsuleRect.width} wide`);
      assert.equal(await present(app, '[data-testid="main-panel"]'), false);
      await app.shot(`capsule-${language}-docked`);

      await app.hoverClick(() => app.find('[data-testid="capsule-view"]'), t.expand);
      await app.find('[data-testid="main-panel"]');
      await waitFor("the stored panel mode", async () => (await app.storedSettings()).windowMode === "panel");
      await waitFor("the window to take the panel's size again", async () => {
        const rect = await app.driver.manage().window().getRect();
        return rect.height === panelRect.height && rect.width === panelRect.width;
      });
      await app.card(t.tasks[1]);
    });

    flow("opens the quick switch from the capsule's title and closes it", async (app) => {
      await app.click(await app.button(t.dock));
      const capsule = await app.find('[data-testid="capsule-focused"]');
      await app.click(await app.find(".ov-capsule-title-area", capsule));
      const menu = await app.find('[data-testid="capsule-switch-menu"]');
      assert.ok((await textOf(menu)).includes(t.heading), await textOf(menu));
      assert.ok((await textOf(menu)).includes(t.tasks[1]), "the other task is offered");
      await app.shot(`capsule-${language}-quick-switch`);
      await app.click(await app.button(t.close, menu));
      await waitFor(
        "the quick switch to close",
        async () => !(await present(app, '[data-testid="capsule-switch-menu"]')),
      );
      // Back to the panel for the flows after this one.
      await app.hoverClick(() => app.find('[data-testid="capsule-view"]'), t.expand);
      await app.find('[data-testid="main-panel"]');
    });
  });
}
