// The built page in Chromium without the native side: it runs on the local-storage store.
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { buildAndServe, type BuiltPage } from "./support";

let built: BuiltPage;
let baseUrl: string;
const openBrowser = (locale: string): Promise<BrowserContext> => built.openBrowser(locale);

beforeAll(async () => {
  built = await buildAndServe();
  baseUrl = built.baseUrl;
});

afterAll(async () => {
  await built?.close();
});

const cards = (page: Page) => page.getByTestId("task-card");
const completedToggle = (page: Page) => page.getByTestId("completed-toggle");

describe("browser preview", () => {
  it("seeds the guide tasks once, adds and completes a task, and keeps it over a reload", async () => {
    const context = await openBrowser("en-US");
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));

    await page.goto(baseUrl);
    await expect.poll(() => cards(page).count()).toBe(3);
    expect(await page.locator("html").getAttribute("data-runtime")).toBe("browser");
    // The browser is driven by automation, so effects are reduced.
    expect(await page.locator("html").getAttribute("data-reduced-effects")).toBe("true");
    await expect.poll(() => page.evaluate(() => localStorage.getItem("orvane_onboarding_seeded_v1"))).toBe("1");

    await page.getByRole("textbox", { name: "Add task" }).fill("Ship the preview");
    await page.getByRole("button", { name: "Add task" }).click();
    await expect.poll(() => cards(page).count()).toBe(4);

    const card = cards(page).filter({ hasText: "Ship the preview" });
    await card.getByRole("button", { name: "Complete task" }).click();
    await expect.poll(() => card.count()).toBe(0);
    await expect.poll(() => completedToggle(page).textContent()).toBe("Completed Today (1)");
    await expect.poll(() => page.getByRole("button", { name: "Undo" }).count()).toBe(1);

    await page.reload();
    await expect.poll(() => cards(page).count()).toBe(3);
    await expect.poll(() => completedToggle(page).textContent()).toBe("Completed Today (1)");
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
    await expect.poll(() => cards(page).count()).toBe(3);

    const field = page.getByRole("textbox", { name: label, exact: true });
    await field.fill(line);
    await page.getByRole("button", { name: label, exact: true }).click();
    await expect.poll(() => field.inputValue()).toBe("");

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
    // A task for tomorrow is not among today's cards.
    expect(await cards(page).filter({ hasText: title }).count()).toBe(0);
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
