// The settings drawer in the real main window: the theme chosen on the look tab recolours the
// page and is kept in the pages' storage; the language and a global shortcut chosen on the
// general tab are saved in the stored settings record, and the new shortcut really opens the
// quick-capture window.
import assert from "node:assert/strict";
import { appSuite, Key, textOf, waitFor, xdotool } from "../support.mjs";

const TEXTS = {
  en: {
    settings: "Settings",
    look: "Look",
    general: "General",
    dark: "Dark",
    light: "Light",
    quickCapture: "Quick Capture",
    updated: "Shortcut updated to",
    other: { label: "中文", value: "zh-CN", tab: "通用" },
  },
  zh: {
    settings: "设置",
    look: "外观",
    general: "通用",
    dark: "深色",
    light: "浅色",
    quickCapture: "极速录入浮窗",
    updated: "已更新快捷键为",
    other: { label: "English", value: "en", tab: "General" },
  },
};

const tab = async (app, name) => {
  const found = await waitFor(`the tab "${name}"`, async () => {
    for (const element of await app.driver.findElements({ css: '[role="tab"]' })) {
      if ((await textOf(element)).trim() === name) return element;
    }
    return undefined;
  });
  await app.click(found);
};
const radio = (app, name) =>
  waitFor(`the choice "${name}"`, async () => {
    for (const element of await app.driver.findElements({ css: '[role="radio"]' })) {
      if ((await textOf(element)).trim() === name) return element;
    }
    return undefined;
  });
const themeMode = (app) => app.driver.executeScript(() => document.documentElement.dataset.themeMode);
const storedPrefs = (app) =>
  app.driver.executeScript(() => JSON.parse(localStorage.getItem("orvane_appearance_prefs_v1") || "{}"));

for (const [language, t] of Object.entries(TEXTS)) {
  appSuite(`settings drawer (${language})`, `settings-${language}`, language, (flow) => {
    flow("switches the theme to dark and back to light", async (app) => {
      await app.click(await app.button(t.settings));
      await tab(app, t.look);
      await app.click(await radio(app, t.dark));
      await waitFor("the dark theme", async () => (await themeMode(app)) === "dark");
      assert.equal((await storedPrefs(app)).mode, "dark");
      await app.shot(`settings-${language}-dark`);
      await app.click(await radio(app, t.light));
      await waitFor("the light theme", async () => (await themeMode(app)) === "light");
      assert.equal((await storedPrefs(app)).mode, "light");
      await app.shot(`settings-${language}-light`);
    });

    flow("records a new quick-capture shortcut that then opens the capture window", async (app) => {
      await tab(app, t.general);
      await app.click(await app.button(t.quickCapture));
      // The keys come from the keyboard, as a person presses them.
      await app.focusMainWindow();
      await xdotool("key", "ctrl+alt+j");
      await app.findWithText(".ov-drawer-notice", t.updated);
      await waitFor(
        "the stored shortcut",
        async () => (await app.storedSettings()).shortcutQuickCapture === "Control+Alt+KeyJ",
      );
      await app.shot(`settings-${language}-shortcut`);
      await xdotool("key", "ctrl+alt+j");
      await app.switchTo("quick-capture");
      await waitFor("the capture window to be shown", () =>
        app.driver.executeScript(() => document.visibilityState === "visible"),
      );
      const field = await app.find("input.ov-qc-input");
      await field.sendKeys(Key.ESCAPE);
      await waitFor("the capture window to hide", () =>
        app.driver.executeScript(() => document.visibilityState === "hidden"),
      );
      await app.main();
    });

    flow("switches the language and stores it", async (app) => {
      await tab(app, t.general);
      await app.click(await radio(app, t.other.label));
      await waitFor("the stored language", async () => (await app.storedSettings()).language === t.other.value);
      // The drawer speaks the chosen language at once.
      await waitFor("the drawer in the other language", async () =>
        (await app.texts('[role="tab"]')).includes(t.other.tab),
      );
      await app.shot(`settings-${language}-language-switched`);
    });
  });
}
