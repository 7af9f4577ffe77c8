// The quick-capture window opened by its global shortcut, and the four focus slots: four tasks
// put into focus from their cards, a fifth captured with "focus now" refused with the notice,
// each step checked on the page and in the store.
import assert from "node:assert/strict";
import { appSuite, Key, waitFor, xdotool } from "../support.mjs";

const TEXTS = {
  en: {
    capture: "Capture a task",
    captured: "Call the bank",
    startFocus: "Start focus",
    strip: "Parallel Focus (4/4)",
    full: "Saved, but 4/4 focus slots are full",
    focusTitles: ["Plan the week", "Review the draft", "Pay the invoices", "Book the flights"],
    fifth: "Water the plants",
  },
  zh: {
    capture: "记下一件要做的事",
    captured: "给银行打电话",
    startFocus: "开始专注",
    strip: "并行专注中（4/4）",
    full: "任务已保存，但并行专注槽位已满 (4/4)",
    focusTitles: ["规划本周", "审阅初稿", "支付账单", "预订机票"],
    fifth: "给花浇水",
  },
};

for (const [language, t] of Object.entries(TEXTS)) {
  appSuite(`quick capture and focus (${language})`, `capture-${language}`, language, (flow) => {
    /** Opens the capture window with its global shortcut and returns its field. */
    const openCapture = async (app) => {
      await app.main();
      await xdotool("key", "alt+space");
      await app.switchTo("quick-capture");
      const field = await app.find(`input[aria-label="${t.capture}"]`);
      await waitFor("the capture window to be shown", () =>
        app.driver.executeScript(() => document.visibilityState === "visible" && document.hasFocus()),
      );
      return field;
    };
    const captureHidden = (app) =>
      waitFor("the capture window to hide", async () => {
        await app.switchTo("quick-capture");
        return app.driver.executeScript(() => document.visibilityState === "hidden");
      });

    flow("adds a task through the quick-capture window", async (app) => {
      const field = await openCapture(app);
      await app.shot(`capture-${language}-open`);
      await field.sendKeys(`${t.captured} 30m`, Key.ENTER);
      await captureHidden(app);
      const stored = await app.storedWhen(t.captured, "is stored", (task) => task.status === "pending");
      assert.equal(stored.estimatedMin, 30);
      await app.main();
      await waitFor("its card in the main window", async () => (await app.cardTitles()).includes(t.captured));
    });

    flow("focuses four tasks and refuses a fifth", async (app) => {
      await app.main();
      for (const title of t.focusTitles) await app.cli("add", title);
      for (const title of t.focusTitles) {
        await app.hoverClick(() => app.card(title), t.startFocus);
        await app.storedWhen(title, "is in focus", (task) => task.isFocused);
        // A card put into focus leaves the list for the strip, and the list closes up behind it
        // once the page has its new snapshot: a click aimed at the next card before then lands
        // on whatever the closing-up moves under it.
        await app.noCard(title);
      }
      await app.findWithText("body", t.strip);
      const focused = (await app.storedTasks()).filter((task) => task.isFocused && !task.deletedAt);
      assert.deepEqual(focused.map((task) => task.title).sort(), [...t.focusTitles].sort());
      await app.shot(`focus-${language}-four`);

      // Saved with "focus now" (Ctrl+Enter) while four are in focus: kept, but not focused.
      const field = await openCapture(app);
      await field.sendKeys(t.fifth, Key.chord(Key.CONTROL, Key.ENTER));
      await app.findWithText("body", t.full);
      await app.shot(`focus-${language}-fifth-refused`);
      const fifth = await app.storedWhen(t.fifth, "is stored", () => true);
      assert.equal(fifth.isFocused, false);
      const still = (await app.storedTasks()).filter((task) => task.isFocused && !task.deletedAt);
      assert.equal(still.length, 4);
      await (await app.find(`input[aria-label="${t.capture}"]`)).sendKeys(Key.ESCAPE);
      await captureHidden(app);
    });
  });
}
