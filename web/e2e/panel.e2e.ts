// The main panel on the built page in preview mode: a fixed clock, tasks seeded into the
// preview store, and screenshots of the panel in both themes and languages for a person to see.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Task } from "../src/records";
import { testTask } from "../src/testing/tasks";
import { buildAndServe, placeholderOverflow, SMALLEST_PANEL, testOutputDir, type BuiltPage } from "./support";

// Friday 7 March 2025, 10:00 in Berlin: the logical today is 2025-03-07.
const NOW = new Date("2025-03-07T09:00:00.000Z");
const TODAY = "2025-03-07";
const ZONE = "Europe/Berlin";

let built: BuiltPage;

beforeAll(async () => {
  built = await buildAndServe();
});

afterAll(async () => {
  await built?.close();
});

/** A pending task of the fixed day, as the preview store keeps it. */
const task = (over: Partial<Task> & { id: string; title: string }) => testTask(over.id, over);

function steps(taskId: string, titles: string[]) {
  return titles.map((title, i) => ({
    id: `${taskId}-s${i}`,
    taskId,
    title,
    completed: false,
    sortOrder: i,
    createdAt: "2025-03-07T07:00:00.000Z",
  }));
}

interface Seed {
  tasks: Task[];
  settings?: Record<string, unknown>;
  appearance?: Record<string, unknown>;
}

/** A page on the fixed clock whose store holds the seed when it first loads. */
async function openPanel(
  seed: Seed,
  locale = "en-US",
  colorScheme: "light" | "dark" = "light",
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await built.openBrowser(locale, { timezoneId: ZONE, colorScheme });
  await context.addInitScript((value) => {
    if (localStorage.getItem("orvane_e2e_seeded")) return;
    localStorage.setItem("orvane_e2e_seeded", "1");
    localStorage.setItem("orvane_onboarding_seeded_v1", "1");
    localStorage.setItem("orvane_dev_tasks", JSON.stringify(value.tasks));
    localStorage.setItem("orvane_dev_settings", JSON.stringify(value.settings ?? {}));
    if (value.appearance) localStorage.setItem("orvane_appearance_prefs_v1", JSON.stringify(value.appearance));
  }, seed);
  const page = await context.newPage();
  await page.clock.setFixedTime(NOW);
  await page.goto(built.baseUrl);
  await page.getByTestId("main-panel").waitFor();
  return { context, page };
}

const cardTitles = (page: Page) => page.getByTestId("task-card").locator(".ov-task-title").allTextContents();
const stored = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem("orvane_dev_tasks") ?? "[]"));

describe("main panel in the browser preview", () => {
  it("orders smartly or by hand, and the sort switch stores the other order", async () => {
    const { context, page } = await openPanel({
      tasks: [
        task({ id: "a", title: "Later chore", priority: "P3", manualOrder: 0 }),
        task({ id: "b", title: "Must do", priority: "P0", manualOrder: 1 }),
        task({ id: "c", title: "Overdue mail", priority: "P3", manualOrder: 2, dueAt: "2025-03-07T08:00:00.000Z" }),
      ],
      settings: { sortMode: "smart", language: "en" },
    });
    await expect.poll(() => cardTitles(page)).toEqual(["Overdue mail", "Must do", "Later chore"]);
    await page.getByTestId("sort-switch").click();
    await expect.poll(() => cardTitles(page)).toEqual(["Later chore", "Must do", "Overdue mail"]);
    expect(await page.getByTestId("sort-switch").textContent()).toBe("Manual");
    // In manual order a card's grip drags it onto another card's place.
    const card = (title: string) => page.getByTestId("task-card").filter({ hasText: title });
    await card("Overdue mail").getByTestId("card-grip").dragTo(card("Later chore"));
    await expect.poll(() => cardTitles(page)).toEqual(["Overdue mail", "Later chore", "Must do"]);
    const settings = await page.evaluate(() => JSON.parse(localStorage.getItem("orvane_dev_settings") ?? "{}"));
    expect(settings.sortMode).toBe("manual");
    await context.close();
  });

  it("shows four focused tasks in the strip and the rest under Next", async () => {
    const focused = [0, 1, 2, 3].map((i) =>
      task({
        id: `f${i}`,
        title: `Focus ${i}`,
        isFocused: true,
        manualOrder: i,
        focusStartedAt: i === 0 ? "2025-03-07T08:30:00.000Z" : null,
      }),
    );
    const { context, page } = await openPanel({
      tasks: [
        ...focused,
        task({ id: "n1", title: "Waiting one", manualOrder: 5 }),
        task({ id: "n2", title: "Waiting two", manualOrder: 6 }),
      ],
      settings: { language: "en", sortMode: "manual" },
    });
    await expect.poll(() => page.getByText("Parallel Focus (4/4)").count()).toBe(1);
    expect(await page.getByTestId("next-heading").textContent()).toBe("Next · 2");
    expect(await cardTitles(page)).toEqual(["Waiting one", "Waiting two"]);
    await context.close();
  });

  it("moves carried-over tasks into today", async () => {
    const { context, page } = await openPanel({
      tasks: [
        task({ id: "o1", title: "Old one", scheduledDate: "2025-03-05" }),
        task({ id: "o2", title: "Old two", scheduledDate: "2025-03-06", manualOrder: 1 }),
      ],
      settings: { language: "en" },
    });
    expect(await page.getByTestId("task-card").count()).toBe(0);
    await page.getByRole("button", { name: "Move All" }).click();
    await expect.poll(() => page.getByTestId("task-card").count()).toBe(2);
    expect((await stored(page)).map((t: { scheduledDate: string }) => t.scheduledDate)).toEqual([TODAY, TODAY]);
    await context.close();
  });

  it("adds a task with the priority chosen on a chip", async () => {
    const { context, page } = await openPanel({ tasks: [], settings: { language: "en" } });
    const field = page.getByRole("textbox", { name: "Add task" });
    await field.fill("Write release notes");
    await page.getByRole("radio", { name: "P0" }).click();
    await field.press("Enter");
    await expect.poll(() => cardTitles(page)).toEqual(["Write release notes"]);
    expect(await page.getByTestId("task-card").getAttribute("data-priority")).toBe("P0");
    expect((await stored(page))[0]).toMatchObject({
      title: "Write release notes",
      priority: "P0",
      scheduledDate: TODAY,
    });
    await context.close();
  });

  it("sets a card's time range in its editor", async () => {
    const { context, page } = await openPanel({
      tasks: [task({ id: "r", title: "Review design" })],
      settings: { language: "en" },
    });
    await page.getByText("Review design").dblclick();
    const editor = page.getByTestId("task-editor");
    await editor.getByRole("button", { name: "Morning" }).click();
    await editor.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => page.getByTestId("task-editor").count()).toBe(0);
    await expect.poll(async () => (await stored(page))[0].estimatedMin).toBe(150);
    const [saved] = await stored(page);
    // 09:30 and 12:00 in Berlin are 08:30 and 11:00 UTC.
    expect(saved).toMatchObject({ startAt: "2025-03-07T08:30:00.000Z", dueAt: "2025-03-07T11:00:00.000Z" });
    await expect.poll(() => page.getByTestId("task-card").textContent()).toContain("Start 09:30");
    await context.close();
  });

  it("lights steps with their messages and completes the task with the last one", async () => {
    const { context, page } = await openPanel({
      tasks: [task({ id: "s", title: "Ship update", subtasks: steps("s", ["Build", "Test", "Publish"]) })],
      settings: { language: "en" },
    });
    await page.getByText("Ship update").click();
    const drawer = page.getByTestId("subtask-drawer");
    const light = () => drawer.getByRole("button", { name: "Complete this step" }).first().click();
    await light();
    await expect.poll(() => drawer.getByRole("status").textContent()).toContain("First step lit 🌱");
    await light();
    await expect.poll(() => drawer.getByRole("status").textContent()).toContain("Just one step left!");
    await light();
    await expect.poll(() => page.getByTestId("task-card").count()).toBe(0);
    await expect.poll(() => page.getByTestId("completed-toggle").textContent()).toBe("Completed Today (1)");
    await expect.poll(async () => (await stored(page))[0].status).toBe("completed");
    await context.close();
  });

  it("deletes a task and restores it from the recently deleted list", async () => {
    const { context, page } = await openPanel({
      tasks: [task({ id: "d", title: "Draft agenda" })],
      settings: { language: "en" },
    });
    const card = page.getByTestId("task-card");
    await card.hover();
    await card.getByRole("button", { name: "Delete task" }).click();
    await expect.poll(() => page.getByTestId("task-card").count()).toBe(0);
    await page.getByTestId("deleted-toggle").click();
    expect(await page.getByTestId("deleted-toggle").textContent()).toBe("Recently Deleted (1) · 1h undo");
    const row = page.getByTestId("deleted-task");
    expect(await row.textContent()).toContain("60m");
    await row.getByRole("button", { name: "Restore" }).click();
    await expect.poll(() => cardTitles(page)).toEqual(["Draft agenda"]);
    await expect.poll(() => page.getByTestId("deleted-section").count()).toBe(0);
    await context.close();
  });

  it("cuts a long title in the undo notice with an ellipsis and draws a readable undo button", async () => {
    const title = "Prepare the slides for the quarterly review with the whole design and research team";
    const { context, page } = await openPanel({ tasks: [task({ id: "d", title })], settings: { language: "en" } });
    await page.setViewportSize({ width: 460, height: 680 });
    const card = page.getByTestId("task-card");
    await card.hover();
    await card.getByRole("button", { name: "Delete task" }).click();
    const notice = page.getByRole("status").filter({ hasText: "Deleted" });
    await notice.waitFor();
    const look = await notice.evaluate((element) => {
      const textHolder = [...element.querySelectorAll("*")].find((node) =>
        [...node.childNodes].some(
          (child) => child.nodeType === Node.TEXT_NODE && child.textContent?.includes("Deleted"),
        ),
      ) as HTMLElement;
      const holderStyle = getComputedStyle(textHolder);
      const button = element.querySelector("button") as HTMLElement;
      const rgb = (text: string) => (text.match(/[\d.]+/g) ?? []).map(Number);
      return {
        cut: textHolder.scrollWidth > textHolder.clientWidth,
        holderDisplay: holderStyle.display,
        holderOverflow: holderStyle.textOverflow,
        buttonColor: rgb(getComputedStyle(button).color),
        buttonBackground: rgb(getComputedStyle(button).backgroundColor),
        noticeBackground: rgb(getComputedStyle(element).backgroundColor),
      };
    });
    // The title is too long for the bar: the element holding its text draws the ellipsis itself.
    expect(look.cut).toBe(true);
    expect(look.holderOverflow).toBe("ellipsis");
    expect(look.holderDisplay).not.toMatch(/flex/);
    // The undo text stands out against the button laid over the dark bar.
    const [br, bg, bb, ba = 1] = look.buttonBackground;
    const [nr, ng, nb] = look.noticeBackground;
    const over = [br * ba + nr * (1 - ba), bg * ba + ng * (1 - ba), bb * ba + nb * (1 - ba)];
    const luminance = ([r, g, b]: number[]) => {
      const channel = (v: number) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
    };
    const [light, dark] = [luminance(look.buttonColor), luminance(over)].sort((a, b) => b - a);
    expect((light + 0.05) / (dark + 0.05)).toBeGreaterThan(4.5);
    await context.close();
  });

  it.each([
    { locale: "en-US", name: "Quick capture" },
    { locale: "zh-CN", name: "快速录入" },
  ])(
    "shows the capture dialog's whole placeholder at the panel's smallest size ($locale)",
    async ({ locale, name }) => {
      const { context, page } = await openPanel({ tasks: [] }, locale);
      await page.setViewportSize(SMALLEST_PANEL);
      await page.keyboard.press("Control+k");
      const field = page.getByRole("textbox", { name, exact: true });
      await field.waitFor();
      expect(await placeholderOverflow(field)).toBe(0);
      await context.close();
    },
  );

  it("switches to the capsule on a double-click of the header and back", async () => {
    const { context, page } = await openPanel({
      tasks: [task({ id: "c", title: "Stay on track" })],
      settings: { language: "en" },
    });
    await page.getByText("Velloran", { exact: true }).dblclick();
    await expect.poll(() => page.getByTestId("main-panel").count()).toBe(0);
    // Back to the panel with a double-click on the capsule's title.
    await page.getByTestId("capsule-idle").getByTitle("Stay on track").dblclick();
    await page.getByTestId("main-panel").waitFor();
    expect(await cardTitles(page)).toEqual(["Stay on track"]);
    await context.close();
  });

  it.each([
    ["en", "AI Activity", "Recent AI Activity"],
    ["zh-CN", "AI 动态", "最近 AI 协作动态"],
  ])("keeps the AI activity popover inside the card at the window's size (%s)", async (language, pill, heading) => {
    const { context, page } = await openPanel({ tasks: [], settings: { language, aiApiEnabled: true } });
    await page.setViewportSize({ width: 460, height: 680 });
    await page.getByTitle(pill).click();
    const popover = page.getByTestId("ai-popover");
    await popover.getByText(heading).waitFor();
    const card = await page.locator("#ov-main-panel-card").boundingBox();
    const box = await popover.boundingBox();
    expect(card && box).toBeTruthy();
    expect(box!.x).toBeGreaterThanOrEqual(card!.x);
    expect(box!.x + box!.width).toBeLessThanOrEqual(card!.x + card!.width);
    await context.close();
  });

  it("takes screenshots of the panel in both themes and both languages", async () => {
    const dir = testOutputDir("panel");
    const tasks = (zh: boolean) => [
      task({
        id: "f",
        title: zh ? "评审新版设计稿" : "Review the new design",
        isFocused: true,
        focusStartedAt: "2025-03-07T08:40:00.000Z",
        priority: "P1",
      }),
      task({
        id: "a",
        title: zh ? "完成季度方案初稿" : "Finish the quarterly plan draft",
        priority: "P0",
        dueAt: "2025-03-07T16:00:00.000Z",
        estimatedMin: 90,
        subtasks: steps("a", zh ? ["列提纲", "写正文"] : ["Outline", "Write"]),
        manualOrder: 1,
      }),
      task({
        id: "b",
        title: zh ? "回复客户邮件" : "Reply to client mail",
        priority: "P2",
        recurrence: "weekdays",
        manualOrder: 2,
      }),
      task({
        id: "c",
        title: zh ? "整理读书笔记" : "Tidy reading notes",
        priority: "P3",
        notes: "https://example.com/notes",
        manualOrder: 3,
      }),
      task({
        id: "d",
        title: zh ? "晨间拉伸" : "Morning stretch",
        status: "completed",
        completedAt: "2025-03-07T07:30:00.000Z",
        manualOrder: 4,
      }),
      task({ id: "u", title: zh ? "周会准备" : "Prepare weekly sync", scheduledDate: "2025-03-08", priority: "P1" }),
    ];
    for (const [locale, language] of [
      ["en-US", "en"],
      ["zh-CN", "zh-CN"],
    ] as const) {
      for (const mode of ["light", "dark"] as const) {
        const { context, page } = await openPanel(
          { tasks: tasks(language !== "en"), settings: { language }, appearance: { mode } },
          locale,
          mode,
        );
        await page.getByTestId("task-card").first().waitFor();
        await page.screenshot({ path: join(dir, `panel-${language}-${mode}.png`) });
        await context.close();
      }
    }
  });
});

describe("main panel with 500 tasks today", () => {
  it("measures the first render and a completion", async () => {
    const many = Array.from({ length: 500 }, (_, i) =>
      task({
        id: `m${i}`,
        title: `Task number ${i} with a title long enough to wrap like real ones do`,
        priority: ["P0", "P1", "P2", "P3"][i % 4],
        manualOrder: i,
        estimatedMin: (i % 6) * 15 || null,
        dueAt: i % 7 === 0 ? "2025-03-07T15:00:00.000Z" : null,
        subtasks: i % 5 === 0 ? steps(`m${i}`, ["one", "two"]) : [],
      }),
    );
    const context = await built.openBrowser("en-US", { timezoneId: ZONE });
    await context.addInitScript((value) => {
      if (localStorage.getItem("orvane_e2e_seeded")) return;
      localStorage.setItem("orvane_e2e_seeded", "1");
      localStorage.setItem("orvane_onboarding_seeded_v1", "1");
      localStorage.setItem("orvane_dev_tasks", JSON.stringify(value));
      localStorage.setItem("orvane_dev_settings", JSON.stringify({ language: "en", sortMode: "smart" }));
      const w = window as unknown as { __longTasks: number[] };
      w.__longTasks = [];
      new PerformanceObserver((list) => list.getEntries().forEach((e) => w.__longTasks.push(e.duration))).observe({
        type: "longtask",
        buffered: true,
      });
    }, many);
    const page = await context.newPage();
    await page.clock.setFixedTime(NOW);
    await page.goto(built.baseUrl);
    await page.getByTestId("task-card").first().waitFor();
    const firstRenderMs = await page.evaluate(() => performance.now());
    // The list draws its first cards and more as its end scrolls into view.
    const drawn = await page.getByTestId("task-card").count();
    expect(drawn).toBeLessThan(500);
    await page.locator(".ov-today-scroll").evaluate((el) => el.scrollTo(0, el.scrollHeight));
    await expect.poll(() => page.getByTestId("task-card").count()).toBeGreaterThan(drawn);
    await page.locator(".ov-today-scroll").evaluate((el) => el.scrollTo(0, 0));

    await page.evaluate(() => ((window as unknown as { __longTasks: number[] }).__longTasks = []));
    const clickedAt = await page.evaluate(() => {
      const button = document.querySelector<HTMLButtonElement>(
        '[data-testid="task-card"] button[aria-label="Complete task"]',
      );
      const at = performance.now();
      button?.click();
      return at;
    });
    await page.waitForFunction(
      () => document.querySelector('[data-testid="completed-toggle"]')?.textContent === "Completed Today (1)",
    );
    const updatedAt = await page.evaluate(() => performance.now());
    await page.waitForTimeout(500);
    const longTasks = await page.evaluate(() => (window as unknown as { __longTasks: number[] }).__longTasks);
    const figures = {
      tasks: 500,
      firstRenderMs: Math.round(firstRenderMs),
      // The card's own completion sequence takes 380 ms before the list changes.
      completionToUpdatedListMs: Math.round(updatedAt - clickedAt),
      longestTaskOnCompletionMs: Math.round(Math.max(0, ...longTasks)),
      longTasksOnCompletion: longTasks.length,
    };
    writeFileSync(join(testOutputDir("panel"), "panel-500-tasks.json"), `${JSON.stringify(figures, null, 2)}\n`);
    console.log("panel with 500 tasks:", figures);
    await context.close();
  }, 120_000);
});
