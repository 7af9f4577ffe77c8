// What the flows share: a WebDriver session on the real application started by the WebDriver
// service in a folder of its own, the store as `orvane cli` reports it, waits on conditions, and
// the screenshot and console a failing flow leaves behind.
import { execFile, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { promisify } from "node:util";
import { By, Capabilities, Key, WebDriver, until } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));

export { By, Key, until };

/** xdotool on the suite's display: the keys and windows as a person's keyboard and desktop have them. */
export function xdotool(...args) {
  return run("xdotool", args);
}

const driverUrl = required("ORVANE_WEBDRIVER_URL");
const app = required("ORVANE_WEBDRIVER_APP");
/** Where a failing flow leaves its screenshots, page text and the application's output. */
export const artifactsDir = required("ORVANE_WEBDRIVER_ARTIFACTS");

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the suite through tests/e2e_webdriver/run.sh`);
  return value;
}

/**
 * The suite's two languages: the desktop's language the application starts under, and the
 * `language` setting the flows then choose in the settings drawer as a person would (the web view
 * reports en-US whatever the desktop's language while the machine has no Chinese locale).
 */
export const LANGUAGES = {
  en: { desktop: "en_US.UTF-8", setting: "en", choice: "English", general: "General", back: "Back to tasks" },
  zh: { desktop: "zh_CN.UTF-8", setting: "zh-CN", choice: "中文", general: "通用", back: "返回任务列表" },
};

/** The text an element holds, as the page has it (WebDriver's visible text leaves out clamped lines). */
export function textOf(element) {
  return element.getDriver().executeScript((e) => e.textContent.trim(), element);
}

/** How long a condition may take to come true on a busy machine before the flow fails. */
export const WAIT_MS = Number(process.env.ORVANE_WEBDRIVER_WAIT_MS || 20000);

/**
 * Waits until `probe` answers something truthy and returns it; fails with `what` and the last
 * answer (or error) when the time runs out. Never a fixed sleep: the probe is asked every 100 ms.
 */
export async function waitFor(what, probe, timeoutMs = WAIT_MS) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) {
      const detail = last instanceof Error ? last.message : JSON.stringify(last);
      throw new Error(`timed out waiting for ${what} (last: ${detail})`);
    }
    await new Promise((done) => setTimeout(done, 100));
  }
}

// WebDriver's answers to a click it did not send.
const REFUSED_CLICKS = new Set([
  "StaleElementReferenceError",
  "ElementNotInteractableError",
  "ElementClickInterceptedError",
]);

/** One application started by the WebDriver service, with the session that drives it. */
export class AppSession {
  constructor(driver, folder, name) {
    this.driver = driver;
    this.folder = folder;
    this.name = name;
    this.dataDir = join(folder, "data", "com.velloran.desktop");
  }

  /** Starts the application in a fresh folder and waits for the main page to be drawn. */
  static async start(name, language = "en") {
    const folder = mkdtempSync(join(tmpdir(), "orvane-webdriver-"));
    const capabilities = new Capabilities();
    capabilities.set("webkitgtk:browserOptions", {
      binary: join(here, "launch.sh"),
      args: [folder, LANGUAGES[language].desktop],
    });
    const executor = new Executor(new HttpClient(driverUrl));
    const driver = await WebDriver.createSession(executor, capabilities);
    const session = new AppSession(driver, folder, name);
    try {
      await driver.manage().setTimeouts({ script: WAIT_MS });
      await session.main();
      await session.find('[data-testid="main-panel"]');
      await session.chooseLanguage(language);
    } catch (error) {
      await session.keepArtifacts("start");
      await session.stop();
      throw error;
    }
    return session;
  }

  /** Ends the session (the service ends the application), waits for it to end and removes the folder. */
  async stop() {
    const pid = this.appPid();
    try {
      await this.driver.quit();
    } catch {
      // The application may have ended already (a quit flow).
    }
    if (pid) {
      await waitFor("the application to end", () => !alive(pid), 15000).catch((error) => console.error(error.message));
    }
    // The web engine's own processes may still write their caches for a moment.
    await waitFor(
      `the removal of ${this.folder}`,
      () => {
        rmSync(this.folder, { recursive: true, force: true });
        return true;
      },
      10000,
    );
  }

  /** The application's process, from the local API's discovery file. */
  appPid() {
    try {
      return JSON.parse(readFileSync(join(this.dataDir, "api.json"), "utf8")).pid;
    } catch {
      return undefined;
    }
  }

  /** Chooses the interface language in the settings drawer unless it is already in force. */
  async chooseLanguage(language) {
    const wanted = LANGUAGES[language];
    // The header's settings button is named in the page's language.
    const zh = await this.driver.findElements(By.css('button[aria-label="设置"]'));
    if (zh.length > 0 === (language === "zh")) return;
    await this.click(await this.find('button[aria-label="Settings"], button[aria-label="设置"]'));
    await this.click(await this.findWithText('[role="tab"]', `${LANGUAGES.en.general}|${LANGUAGES.zh.general}`));
    await this.click(await this.findWithText('[role="radio"]', wanted.choice));
    await waitFor(
      `the stored language ${wanted.setting}`,
      async () => (await this.storedSettings()).language === wanted.setting,
    );
    await this.click(await this.find(`button[aria-label="${wanted.back}"]`));
    await this.find('[data-testid="inline-add"]');
  }

  /** Gives the X keyboard focus to the main window, as a person's click would. */
  async focusMainWindow() {
    // Found by its class and the end of its title, "青屿待办 Velloran": xdotool's name search
    // does not read a title it cannot convert to the C locale.
    const id = await waitFor("the main X window", async () => {
      const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--class", "^orvane$"]).catch(() => ({
        stdout: "",
      }));
      for (const candidate of stdout.trim().split("\n").filter(Boolean)) {
        const { stdout: name } = await run("xdotool", ["getwindowname", candidate]);
        if (name.trim().endsWith("Velloran")) return candidate;
      }
      return undefined;
    });
    await run("xdotool", ["windowactivate", "--sync", id]);
  }

  /** The current window's place and size on the screen. */
  rect() {
    return this.driver.manage().window().getRect();
  }

  /**
   * The X window of the current browsing context: one of this application's (another one left
   * on the display may have a window of the same size in the same place), found by its place and
   * size on the screen.
   */
  async xWindow() {
    const pid = this.appPid();
    if (!pid) throw new Error("the application's process is not known");
    return waitFor("the current window on the X screen", async () => {
      // Read again at each try: a window that is still taking its shape matches only later.
      const rect = await this.rect();
      const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--pid", String(pid)]).catch(() => ({
        stdout: "",
      }));
      for (const id of stdout.trim().split("\n").filter(Boolean)) {
        const { stdout: shell } = await run("xdotool", ["getwindowgeometry", "--shell", id]);
        const g = Object.fromEntries(
          shell
            .trim()
            .split("\n")
            .map((line) => line.split("=")),
        );
        if (+g.X === rect.x && +g.Y === rect.y && +g.WIDTH === rect.width && +g.HEIGHT === rect.height) return id;
      }
      return undefined;
    });
  }

  /** Where the middle of `element` is on the X screen (the current window's page). */
  async screenPoint(element) {
    const rect = await this.rect();
    const box = await this.driver.executeScript((e) => {
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, element);
    return { x: Math.round(rect.x + box.x), y: Math.round(rect.y + box.y) };
  }

  /** Moves the real pointer (XTEST) over `element`, as a person's mouse does. */
  async pointerTo(element) {
    const { x, y } = await this.screenPoint(element);
    await run("xdotool", ["mousemove", "--sync", String(x), String(y)]);
    return { x, y };
  }

  /**
   * A person's click on `element`: the real pointer moved over it and its button pressed and
   * released through the X server (WebDriver's clicks are made inside the page instead, past
   * whatever the window system would do with a real one).
   */
  async realClick(element) {
    await this.pointerTo(element);
    await run("xdotool", ["click", "1"]);
  }

  /** The window handles with the page each one shows (its `view` query; "main" for none). */
  async windows() {
    const current = await this.driver.getWindowHandle().catch(() => null);
    const found = [];
    for (const handle of await this.driver.getAllWindowHandles()) {
      await this.driver.switchTo().window(handle);
      const url = await this.driver.getCurrentUrl();
      found.push({ handle, view: new URL(url).searchParams.get("view") || "main" });
    }
    if (current)
      await this.driver
        .switchTo()
        .window(current)
        .catch(() => {});
    return found;
  }

  /** Switches to the window showing `view`, waiting for it to exist. */
  async switchTo(view) {
    const handle = await waitFor(`the ${view} window`, async () => {
      const match = (await this.windows()).find((w) => w.view === view);
      return match?.handle;
    });
    await this.driver.switchTo().window(handle);
    return handle;
  }

  main() {
    return this.switchTo("main");
  }

  /** The first element matching the CSS selector, once it exists. */
  find(css, root) {
    return waitFor(`an element ${css}`, async () => {
      const found = await (root ?? this.driver).findElements(By.css(css));
      return found[0];
    });
  }

  /** The first element matching the CSS selector whose text contains `text` (or one of `a|b`). */
  findWithText(css, text, root) {
    const texts = text.split("|");
    return waitFor(`an element ${css} with the text "${text}"`, async () => {
      for (const element of await (root ?? this.driver).findElements(By.css(css))) {
        const held = await textOf(element);
        if (texts.some((one) => held.includes(one))) return element;
      }
      return undefined;
    });
  }

  /** A button by its accessible name (its aria-label, title or text), once it is shown. */
  button(name, root) {
    return waitFor(`a button "${name}"`, () => this.visibleButton(name, root));
  }

  async visibleButton(name, root) {
    for (const element of await (root ?? this.driver).findElements(By.css("button"))) {
      const label =
        (await element.getAttribute("aria-label")) || (await element.getAttribute("title")) || (await textOf(element));
      if (label?.trim() === name && (await element.isDisplayed())) return element;
    }
    return undefined;
  }

  /** The card of today's list whose title is `title`, once it is drawn. */
  card(title) {
    return waitFor(`the card "${title}"`, async () => {
      for (const element of await this.driver.findElements(By.css('[data-testid="task-card"]'))) {
        const [name] = await element.findElements(By.css(".ov-task-title"));
        if (name && (await textOf(name)) === title) return element;
      }
      return undefined;
    });
  }

  /** Waits until no card of today's list has the title `title`. */
  noCard(title) {
    return waitFor(`no card "${title}"`, async () => !(await this.cardTitles()).includes(title));
  }

  /**
   * Moves the pointer over the element that `find` answers (its hover tools appear) and returns
   * its button `name`. A card still settling into its place cannot be pointed at yet, and a
   * redrawn list replaces its elements: the element is found again and the move tried again
   * until the button shows.
   */
  hoverButton(find, name) {
    return waitFor(`a button "${name}" on hover`, () => this.pointAt(find, name));
  }

  /**
   * Clicks the button `name` that shows on hover over the element `find` answers. A press that
   * WebDriver refuses before it is sent (the element was redrawn or is still moving) is tried
   * again; a press that was sent is never repeated.
   */
  hoverClick(find, name) {
    return waitFor(`a click on "${name}"`, async () => {
      const button = await this.pointAt(find, name);
      return button ? this.tryClick(button) : false;
    });
  }

  /** One try of pointing at `find`'s element: its button `name` once shown, else undefined. */
  async pointAt(find, name) {
    const element = await find();
    await this.driver.executeScript((e) => e.scrollIntoView({ block: "center" }), element);
    // From outside the element, so that the page sees the pointer enter it even when it
    // already stood where the element was drawn again.
    await this.driver.actions().move({ x: 0, y: 0 }).move({ origin: element }).perform();
    return this.visibleButton(name, element);
  }

  /**
   * Clicks `element` in the middle of the view. A click that WebDriver refuses before sending it
   * (another element, such as the undo notice, lies over it for a moment) is tried again until it
   * goes through; a click that was sent is never repeated.
   */
  click(element) {
    return waitFor("a click that reaches its element", () => this.tryClick(element));
  }

  async tryClick(element) {
    try {
      await this.driver.executeScript((e) => e.scrollIntoView({ block: "center" }), element);
      await element.click();
      return true;
    } catch (error) {
      if (REFUSED_CLICKS.has(error?.name)) return false;
      throw error;
    }
  }

  /** Texts of the elements matching the selector. */
  async texts(css) {
    return this.driver.executeScript(
      (selector) => [...document.querySelectorAll(selector)].map((e) => e.textContent.trim()),
      css,
    );
  }

  /** The titles of the cards in today's list, in the order drawn. */
  cardTitles() {
    return this.texts('[data-testid="task-card"] .ov-task-title');
  }

  /** `orvane cli` against this application, with --json: the envelope's data. */
  async cli(...args) {
    const { stdout } = await run(app, ["cli", "--json", ...args], {
      env: { ...process.env, ORVANE_DATA_DIR: this.dataDir },
    });
    const answer = JSON.parse(stdout);
    if (!answer.ok) throw new Error(`orvane cli ${args.join(" ")}: ${stdout}`);
    return answer.data;
  }

  /** Every task of the store, deleted ones included. */
  async storedTasks() {
    const listed = await this.cli("list", "--include-deleted");
    return Array.isArray(listed) ? listed : listed.tasks;
  }

  /** The stored task with this title (the only one expected). */
  async stored(title) {
    return (await this.storedTasks()).find((task) => task.title === title);
  }

  /** Waits until the stored task with `title` satisfies `check`, and returns it. */
  storedWhen(title, what, check) {
    return waitFor(`the stored "${title}" ${what}`, async () => {
      const task = await this.stored(title);
      return task && check(task) ? task : undefined;
    });
  }

  /** The settings record the application keeps, read from its store. */
  async storedSettings() {
    const { stdout } = await run("sqlite3", [
      `file:${join(this.dataDir, "velloran.db")}?mode=ro`,
      "select value from settings where key = 'app_settings'",
    ]);
    return JSON.parse(stdout);
  }

  /** Keeps a screenshot of every window, the whole screen, each page's text and the app's output. */
  async keepArtifacts(flow) {
    const dir = join(artifactsDir, `${this.name}-${flow}`.replace(/[^\w.-]+/g, "_"));
    mkdirSync(dir, { recursive: true });
    try {
      for (const { handle, view } of await this.windows()) {
        await this.driver.switchTo().window(handle);
        writeFileSync(join(dir, `${view}.txt`), await this.driver.executeScript(() => document.body.innerText));
        // A hidden window draws no frame, and the service's screenshot waits for one for ever.
        const shown = await this.driver.executeScript(() => document.visibilityState === "visible");
        if (shown) writeFileSync(join(dir, `${view}.png`), await this.driver.takeScreenshot(), "base64");
      }
    } catch (error) {
      writeFileSync(join(dir, "session-error.txt"), String(error?.stack ?? error));
    }
    await screenshot(join(dir, "screen.png")).catch(() => {});
    const log = join(this.folder, "app.log");
    if (existsSync(log)) copyFileSync(log, join(dir, "app.log"));
    console.error(`kept the failing flow's windows, console and output in ${dir}`);
  }

  /** A screenshot of the whole X screen for a person to look at (never compared). */
  async shot(name) {
    // The page has drawn what the flow just did: two frames have passed in the current window.
    await this.driver.executeAsyncScript((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const dir = join(artifactsDir, "screens");
    mkdirSync(dir, { recursive: true });
    await screenshot(join(dir, `${name}.png`));
  }
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

function screenshot(path) {
  return run("import", ["-window", "root", path]);
}

/** The longest one flow may take, waits for alerts included. */
const FLOW_TIMEOUT_MS = 5 * 60 * 1000;

/**
 * A group of flows on one application started in `language` ("en" or "zh"): `body` receives
 * `flow(name, steps)`, which declares one flow whose `steps` get the running session. A failing
 * flow keeps its windows, the page texts and the application's output before it is reported.
 * `beforeStart` runs before the application starts, `afterStop` once it has ended.
 */
export function appSuite(title, name, language, body, { beforeStart, afterStop } = {}) {
  describe(title, () => {
    let app;
    before(async () => {
      // What the desktop must hold before the application starts (another client's key grab).
      if (beforeStart) await beforeStart();
      app = await AppSession.start(name, language);
    });
    after(async () => {
      await app?.stop();
      if (afterStop) await afterStop();
    });
    const flow = (flowName, steps) =>
      // A step that never answers fails its flow instead of holding the whole run.
      it(flowName, { timeout: FLOW_TIMEOUT_MS }, async () => {
        try {
          await steps(app);
        } catch (error) {
          await app?.keepArtifacts(flowName);
          throw error;
        }
      });
    body(flow);
  });
}

/**
 * Makes xclip the owner of the clipboard, handing out `bytes` as they are (no conversion) for
 * the UTF8_STRING target, and answers a function that ends it. Resolves once the selection is
 * owned.
 */
export async function ownClipboard(bytes) {
  const owner = spawn("xclip", ["-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i"], {
    stdio: ["pipe", "ignore", "ignore"],
  });
  owner.stdin.end(bytes);
  const stop = () => owner.kill();
  try {
    await waitFor("the clipboard to be owned", async () => {
      const { stdout } = await run("xclip", ["-o", "-selection", "clipboard", "-t", "TARGETS"]).catch(() => ({
        stdout: "",
      }));
      return stdout.includes("UTF8_STRING");
    });
  } catch (error) {
    stop();
    throw error;
  }
  return stop;
}

/** "Error: caf", a lone 0xFF byte (never valid in UTF-8), " build failed". */
export const BROKEN_CLIPBOARD = Buffer.concat([
  Buffer.from("Error: caf"),
  Buffer.from([0xff]),
  Buffer.from(" build failed"),
]);

// The GTK file chooser, driven with the keys a person presses.
const CHOOSER = "^(Save File|Open File|保存文件|打开文件)$";

/** The file chooser's X window, if one is shown. */
export async function chooserWindow() {
  const { stdout } = await xdotool("search", "--onlyvisible", "--name", CHOOSER).catch(() => ({ stdout: "" }));
  return stdout.trim().split("\n")[0];
}

/**
 * Waits for the file chooser, types `path` into it as a person would and accepts it. The save
 * chooser's name field takes a whole path. The open chooser starts on its recent files, where
 * typing searches: Alt+Home goes to the home folder, where Ctrl+L opens the location field. The
 * field's completion may take a Return for itself: while the chooser stays open, Return is
 * pressed again, as a person would.
 */
export async function answerChooser(saving, path) {
  const window = await waitFor("the file chooser", chooserWindow);
  await xdotool("windowactivate", "--sync", window);
  if (saving) await xdotool("key", "ctrl+a");
  else await xdotool("key", "alt+Home", "sleep", "0.5", "key", "ctrl+l", "sleep", "0.3");
  await xdotool("type", "--delay", "30", path);
  for (let press = 1; ; press += 1) {
    await xdotool("sleep", "0.5", "key", "Return");
    try {
      await waitFor("the file chooser to close", async () => !(await chooserWindow()), 4000);
      return;
    } catch (error) {
      if (press === 3) throw error;
    }
  }
}

/** The application's log so far (the pages' console is in it). */
export function appLog(session) {
  const log = join(session.folder, "app.log");
  return existsSync(log) ? readFileSync(log, "utf8") : "";
}
