// The built page in Chromium without the native side: it runs on the local-storage store.
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const WEB_ROOT = resolve(__dirname, "..");
const CHROMIUM = "/usr/bin/chromium";
const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

let distDir: string;
const profileDirs: string[] = [];
let server: Server;
let baseUrl: string;

/** A browser with a profile of its own, so that every test starts from empty storage. */
async function openBrowser(locale: string): Promise<BrowserContext> {
  const profileDir = mkdtempSync(join(tmpdir(), "orvane-e2e-profile-"));
  profileDirs.push(profileDir);
  return chromium.launchPersistentContext(profileDir, {
    executablePath: CHROMIUM,
    locale,
    args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
  });
}

/** Serves the built folder; only files below it, index.html for the root. */
function serve(root: string): Promise<Server> {
  const srv = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://localhost").pathname);
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(res);
  });
  return new Promise((done) => srv.listen(0, "127.0.0.1", () => done(srv)));
}

beforeAll(async () => {
  distDir = mkdtempSync(join(tmpdir(), "orvane-e2e-dist-"));
  await build({ root: WEB_ROOT, logLevel: "warn", build: { outDir: distDir, emptyOutDir: true } });
  server = await serve(distDir);
  baseUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
});

afterAll(async () => {
  await new Promise((done) => (server ? server.close(done) : done(undefined)));
  for (const dir of [distDir, ...profileDirs]) if (dir) rmSync(dir, { recursive: true, force: true });
});

const rows = (page: Page) => page.getByTestId("task-row");

describe("browser preview", () => {
  it("seeds the guide tasks once, adds and completes a task, and keeps it over a reload", async () => {
    const context = await openBrowser("en-US");
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));

    await page.goto(baseUrl);
    await expect.poll(() => rows(page).count()).toBe(3);
    expect(await page.locator("html").getAttribute("data-runtime")).toBe("browser");
    // The browser is driven by automation, so effects are reduced.
    expect(await page.locator("html").getAttribute("data-reduced-effects")).toBe("true");
    await expect.poll(() => page.evaluate(() => localStorage.getItem("orvane_onboarding_seeded_v1"))).toBe("1");

    await page.getByLabel("Add task").fill("Ship the preview");
    await page.getByRole("button", { name: "Add task" }).click();
    await expect.poll(() => rows(page).count()).toBe(4);

    const row = rows(page).filter({ hasText: "Ship the preview" });
    await row.getByRole("button", { name: "Complete task" }).click();
    await expect.poll(() => row.getAttribute("data-status")).toBe("completed");
    await expect.poll(() => page.getByRole("button", { name: "Undo" }).count()).toBe(1);

    await page.reload();
    await expect.poll(() => rows(page).count()).toBe(4);
    const reloaded = rows(page).filter({ hasText: "Ship the preview" });
    expect(await reloaded.getAttribute("data-status")).toBe("completed");
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("orvane_dev_tasks") ?? "[]").length);
    expect(stored).toBe(4);
    expect(errors).toEqual([]);
    await context.close();
  });

  it.each([
    ["en-US", "Add task", "tomorrow 15:00 meeting 30m p1", "meeting"],
    ["zh-CN", "添加任务", "明天 下午3点 开会 30分钟 P1", "开会"],
  ])("stores a typed line with its day, time, estimate and priority (%s)", async (locale, label, line, title) => {
    const context = await openBrowser(locale);
    const page = await context.newPage();
    await page.goto(baseUrl);
    await expect.poll(() => rows(page).count()).toBe(3);

    await page.getByLabel(label, { exact: true }).fill(line);
    await page.getByRole("button", { name: label, exact: true }).click();
    await expect.poll(() => page.getByLabel(label, { exact: true }).inputValue()).toBe("");

    const stored = await page.evaluate((wanted) => {
      const tasks = JSON.parse(localStorage.getItem("orvane_dev_tasks") ?? "[]");
      const task = tasks.find((t: { title: string }) => t.title === wanted);
      if (!task) return null;
      // The logical tomorrow under the default rollover hour of 4.
      const now = new Date();
      const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + (now.getHours() < 4 ? 0 : 1), 12);
      const pad = (n: number) => String(n).padStart(2, "0");
      const due = new Date(task.dueAt);
      return {
        priority: task.priority,
        estimatedMin: task.estimatedMin,
        scheduledDate: task.scheduledDate,
        tomorrow: `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`,
        dueLocal: `${due.getFullYear()}-${pad(due.getMonth() + 1)}-${pad(due.getDate())} ${pad(due.getHours())}:${pad(due.getMinutes())}`,
      };
    }, title);
    expect(stored).not.toBeNull();
    expect(stored).toMatchObject({ priority: "P1", estimatedMin: 30, scheduledDate: stored!.tomorrow });
    expect(stored!.dueLocal).toBe(`${stored!.tomorrow} 15:00`);
    // A task for tomorrow is not among today's rows.
    expect(await rows(page).filter({ hasText: title }).count()).toBe(0);
    await context.close();
  });

  it("shows the secondary windows' pages without the root component", async () => {
    const context = await openBrowser("zh-CN");
    const page = await context.newPage();
    await page.goto(`${baseUrl}?view=reminder-popup`);
    await expect.poll(() => page.getByTestId("reminder-page").count()).toBe(1);
    expect(await page.evaluate(() => localStorage.getItem("orvane_dev_tasks"))).toBeNull();
    await context.close();
  });
});
