// The main window switched between its panel and its capsule by the mode shortcut (Alt+M), the
// road a person takes without the page: the window never shows the view it is leaving in the
// shape it takes. The page records, at every frame it draws, its viewport and the view it shows,
// and when it tells the native side that it has drawn the new mode's view: until then (or until
// the hold runs out) the window shows none of the page. No frame on screen may show the old view
// in the new shape, and the new view comes without waiting for the page's reload. The stored
// mode follows.
import assert from "node:assert/strict";
import { appSuite, waitFor, xdotool } from "../support.mjs";

const TEXTS = {
  en: { tasks: ["Outline the talk", "Rehearse the demo"], startFocus: "Start focus" },
  zh: { tasks: ["写演讲提纲", "排练演示"], startFocus: "开始专注" },
};

// The panel is never smaller than 440 × 540, the capsule's window far less tall.
const PANEL_SHAPE_MIN_HEIGHT = 400;
// How long the native side holds the window's view at most, waiting for the page.
const HOLD_LIMIT_MS = 1500;

/** Starts recording, at each frame and each resize, the viewport and which view is on screen. */
function record(app) {
  return app.driver.executeScript(() => {
    const shown = (selector) => {
      const element = document.querySelector(selector);
      if (!element) return false;
      const hidden = element.closest(".ov-mode-switching");
      return !hidden && getComputedStyle(element).visibility !== "hidden";
    };
    const frames = [];
    window.__modeFrames = frames;
    const started = performance.now();
    const note = (at) =>
      frames.push({
        at,
        since: performance.now() - started,
        width: innerWidth,
        height: innerHeight,
        panel: shown('[data-testid="main-panel"]'),
        capsule: shown('[data-testid="capsule-view"]'),
      });
    const stop = performance.now() + 15000;
    const tick = () => {
      note("frame");
      if (performance.now() < stop && !window.__modeFramesStop) requestAnimationFrame(tick);
    };
    window.__modeFramesStop = false;
    requestAnimationFrame(tick);
    addEventListener("resize", () => note("resize"));
    // The page's report that it has drawn a mode's view, which ends the window's hold.
    const handler = window.webkit.messageHandlers.orvane;
    const post = window.__modePost ?? handler.postMessage.bind(handler);
    window.__modePost = post;
    handler.postMessage = (message) => {
      const { cmd, args } = JSON.parse(message);
      if (cmd === "main_view_drawn") frames.push({ at: "drawn", mode: args.mode, since: performance.now() - started });
      return post(message);
    };
  });
}

/** The frames a person saw: those after the page's report of `mode`, or once the hold ran out. */
function onScreen(frames, mode) {
  const report = frames.findIndex((f) => f.at === "drawn" && f.mode === mode);
  assert.notEqual(report, -1, `the page never reported the ${mode} drawn`);
  return frames.filter((f, i) => f.at !== "drawn" && (i > report || f.since >= HOLD_LIMIT_MS));
}

async function recorded(app) {
  return app.driver.executeScript(() => {
    window.__modeFramesStop = true;
    return window.__modeFrames;
  });
}

for (const [language, t] of Object.entries(TEXTS)) {
  appSuite(`mode switch by its shortcut (${language})`, `mode-switch-${language}`, language, (flow) => {
    flow("Alt+M shows no frame of the old view in the new shape, either way", async (app) => {
      for (const title of t.tasks) await app.cli("add", title);
      await app.hoverClick(() => app.card(t.tasks[0]), t.startFocus);
      await app.storedWhen(t.tasks[0], "is in focus", (task) => task.isFocused);

      // Panel to capsule.
      await record(app);
      await xdotool("key", "alt+m");
      await app.find('[data-testid="capsule-view"]');
      await waitFor("the stored capsule mode", async () => (await app.storedSettings()).windowMode === "capsule");
      await waitFor("the capsule's window shape", async () => {
        const rect = await app.driver.manage().window().getRect();
        return rect.height < PANEL_SHAPE_MIN_HEIGHT;
      });
      await app.shot(`mode-switch-${language}-capsule`);
      let frames = onScreen(await recorded(app), "capsule");
      const stale = frames.filter((f) => f.height < PANEL_SHAPE_MIN_HEIGHT && f.panel);
      assert.deepEqual(stale, [], "frames of the panel drawn in the capsule's window");
      assert.ok(
        frames.some((f) => f.height < PANEL_SHAPE_MIN_HEIGHT && f.capsule),
        "the capsule was drawn in its window",
      );

      // Capsule to panel.
      await record(app);
      await xdotool("key", "alt+m");
      await app.find('[data-testid="main-panel"]');
      await waitFor("the stored panel mode", async () => (await app.storedSettings()).windowMode === "panel");
      await waitFor("the panel's window shape", async () => {
        const rect = await app.driver.manage().window().getRect();
        return rect.height >= PANEL_SHAPE_MIN_HEIGHT;
      });
      await app.card(t.tasks[1]);
      await app.shot(`mode-switch-${language}-panel`);
      frames = onScreen(await recorded(app), "panel");
      const squeezed = frames.filter((f) => f.height >= PANEL_SHAPE_MIN_HEIGHT && f.capsule);
      assert.deepEqual(squeezed, [], "frames of the capsule drawn in the panel's window");
    });
  });
}
