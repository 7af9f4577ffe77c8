// The small windows as a person meets them, with the real pointer and keyboard (XTEST through
// xdotool) where WebDriver's own clicks would pass by the window system: the quick-capture window
// opens centred again after it was moved; a clipboard text with an invalid byte is offered with
// U+FFFD in its place; presentation do-not-disturb switched off brings the panel back where the
// person left it.
import assert from "node:assert/strict";
import { appSuite, BROKEN_CLIPBOARD, ownClipboard, textOf, waitFor, xdotool } from "../support.mjs";

const TEXTS = {
  en: {
    capture: "Capture a task",
    snippet: "Clipboard snippet: Error: caf\uFFFD build failed",
    immersion: "Immersion",
    dnd: "Presentation DND",
  },
  zh: {
    capture: "记下一件要做的事",
    snippet: "剪贴板片段：Error: caf\uFFFD build failed",
    immersion: "青屿待办沉浸",
    dnd: "投屏免打扰",
  },
};

/** The visible page of the current window, as far as its own document knows. */
const pageVisible = (app) => app.driver.executeScript(() => document.visibilityState === "visible");

/** Opens the quick-capture window with its global shortcut and waits for it to be shown. */
async function openCapture(app, t) {
  await app.main();
  await xdotool("key", "alt+space");
  await app.switchTo("quick-capture");
  await app.find(`input[aria-label="${t.capture}"]`);
  await waitFor("the capture window to be shown", () =>
    app.driver.executeScript(() => document.visibilityState === "visible" && document.hasFocus()),
  );
}

async function closeCapture(app) {
  await xdotool("key", "Escape");
  await waitFor("the capture window to hide", async () => !(await pageVisible(app)));
}

/** Waits until the window of the current context stands still at one place and size. */
function settledRect(app, what) {
  let last = null;
  return waitFor(what, async () => {
    const rect = await app.rect();
    const same = last && ["x", "y", "width", "height"].every((k) => last[k] === rect[k]);
    last = rect;
    return same ? rect : undefined;
  });
}

for (const [language, t] of Object.entries(TEXTS)) {
  appSuite(`the small windows by hand (${language})`, `windows-${language}`, language, (flow) => {
    flow("the quick-capture window opens centred again after it was moved away", async (app) => {
      await openCapture(app, t);
      const first = await settledRect(app, "the capture window's first place");
      // Centred across the screen's width (openbox here has no panels: the work area is the
      // whole 1920 × 1080 screen), a fifth of the way down.
      assert.ok(Math.abs(first.x + first.width / 2 - 960) <= 1, `opened at x ${first.x}, ${first.width} wide`);
      assert.ok(Math.abs(first.y - 216) <= 1, `opened at y ${first.y}`);
      // Moved away, as a window manager moves it for a person's drag.
      await xdotool("windowmove", "--sync", await app.xWindow(), "180", "640");
      await waitFor("the capture window to be moved", async () => (await app.rect()).x === 180);
      await closeCapture(app);
      for (let round = 0; round < 2; round++) {
        await openCapture(app, t);
        const again = await settledRect(app, "the capture window's place when opened again");
        assert.deepEqual([again.x, again.y], [first.x, first.y], `round ${round + 1}`);
        await closeCapture(app);
      }
      await app.main();
    });

    flow("a clipboard text with an invalid UTF-8 byte is offered with U+FFFD in its place", async (app) => {
      // The clipboard's owner hands out raw bytes with a lone 0xFF in them.
      const release = await ownClipboard(BROKEN_CLIPBOARD);
      try {
        await openCapture(app, t);
        const chip = await app.find(".ov-qc-clip");
        await waitFor("the repaired snippet", async () => (await textOf(chip)).startsWith(t.snippet));
        await app.shot(`windows-${language}-clipboard-snippet`);
        await closeCapture(app);
      } finally {
        release();
      }
      await app.main();
    });

    flow("presentation do-not-disturb switched off brings the panel back where the person left it", async (app) => {
      await app.main();
      const main = await app.xWindow();
      await xdotool("windowmove", "--sync", main, "296", "242");
      await waitFor("the panel's place to be stored", async () => {
        const stored = await app.storedSettings();
        return stored.panelX === 296 && stored.panelY === 242;
      });
      const place = await settledRect(app, "the panel at the person's place");

      const switchOn = async () => {
        await app.click(await app.button(t.immersion));
        await app.click(await app.findWithText(".ov-ambient-row", t.dnd));
        await waitFor("the panel to hide", async () => !(await pageVisible(app)));
      };
      const backInPlace = async (how) => {
        await waitFor(`the panel to come back (${how})`, () => pageVisible(app));
        const rect = await settledRect(app, `the panel's place (${how})`);
        assert.deepEqual([rect.x, rect.y], [place.x, place.y], how);
        const stored = await app.storedSettings();
        assert.deepEqual([stored.panelX, stored.panelY, stored.windowMode], [296, 242, "panel"], how);
      };

      // Off by the mode shortcut, which also ends do-not-disturb.
      await switchOn();
      await xdotool("key", "alt+m");
      await backInPlace("the mode shortcut");
      await app.shot(`windows-${language}-dnd-off-in-place`);

      // Off by the page's own command (the banner's "Exit" sends it), from the hidden page.
      await switchOn();
      await app.driver.executeAsyncScript((done) =>
        window.webkit.messageHandlers.orvane
          .postMessage(JSON.stringify({ cmd: "set_presentation_dnd", args: { enabled: false } }))
          .then(done, done),
      );
      await backInPlace("the page's command");
    });
  });
}
