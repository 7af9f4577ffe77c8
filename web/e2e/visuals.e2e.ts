// The shared task visuals on the built page in preview mode: the focus strip, the rollover banner
// and the time-range editor in both themes, with screenshots for a person to look at, and the
// style sheet's tokens as the browser computes them.
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Task } from "../src/records";
import { testTask } from "../src/testing/tasks";
import { buildAndServe, testOutputDir, type BuiltPage } from "./support";

// Friday 7 March 2025, 10:00 in Berlin.
const NOW = new Date("2025-03-07T09:00:00.000Z");
const ZONE = "Europe/Berlin";

let built: BuiltPage;
beforeAll(async () => {
  built = await buildAndServe();
});
afterAll(async () => {
  await built?.close();
});

function tasks(zh: boolean): Task[] {
  const step = (taskId: string, i: number, title: string, completed: boolean) => ({
    id: `${taskId}-${i}`,
    taskId,
    title,
    completed,
    sortOrder: i,
    createdAt: "2025-03-07T07:00:00.000Z",
  });
  return [
    testTask("write", {
      title: zh ? "撰写季度复盘报告" : "Write the quarterly review",
      isFocused: true,
      focusStartedAt: "2025-03-07T08:35:00.000Z",
      estimatedMin: 60,
      priority: "P0",
      subtasks: [
        step("write", 0, zh ? "整理数据" : "Collect the numbers", true),
        step("write", 1, zh ? "写结论" : "Draft the summary", false),
      ],
    }),
    testTask("agent", {
      title: zh ? "修复登录页样式" : "Fix the login page styles",
      isFocused: true,
      focusState: "waiting",
      sourceApp: "Claude Code",
      manualOrder: 1,
    }),
    testTask("review", {
      title: zh ? "审阅合并请求" : "Review the merge request",
      isFocused: true,
      focusState: "needs_attention",
      attentionMessage: zh ? "需要确认改动" : "Changes need a look",
      sourceApp: "Codex",
      manualOrder: 2,
    }),
    testTask("plan", {
      title: zh ? "准备周会" : "Prepare the weekly sync",
      priority: "P1",
      startAt: "2025-03-07T21:00:00.000Z",
      dueAt: "2025-03-08T00:00:00.000Z",
      estimatedMin: 180,
      manualOrder: 3,
    }),
    testTask("old-1", { title: zh ? "昨天的报销" : "Yesterday's expenses", scheduledDate: "2025-03-06" }),
    testTask("old-2", { title: zh ? "昨天的回信" : "Yesterday's reply", scheduledDate: "2025-03-06" }),
  ];
}

async function openPanel(
  language: "en" | "zh-CN",
  mode: "light" | "dark",
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await built.openBrowser(language === "en" ? "en-US" : "zh-CN", { timezoneId: ZONE });
  await context.addInitScript(
    (seed) => {
      if (localStorage.getItem("orvane_e2e_seeded")) return;
      localStorage.setItem("orvane_e2e_seeded", "1");
      localStorage.setItem("orvane_onboarding_seeded_v1", "1");
      localStorage.setItem("orvane_dev_tasks", JSON.stringify(seed.tasks));
      localStorage.setItem("orvane_dev_settings", JSON.stringify({ language: seed.language }));
      localStorage.setItem("orvane_appearance_prefs_v1", JSON.stringify({ mode: seed.mode }));
    },
    { tasks: tasks(language !== "en"), language, mode },
  );
  const page = await context.newPage();
  await page.clock.setFixedTime(NOW);
  await page.goto(built.baseUrl);
  await page.getByTestId("focus-row").first().waitFor();
  return { context, page };
}

describe("task visuals in the built page", () => {
  it("renders the strip, the banner and the editor in both themes and languages", async () => {
    const dir = testOutputDir("visuals");
    for (const language of ["en", "zh-CN"] as const) {
      for (const mode of ["light", "dark"] as const) {
        const { context, page } = await openPanel(language, mode);
        const root = page.locator("html");
        expect(await root.getAttribute("data-theme")).toBe(mode === "light" ? "apple-light" : "forest");
        expect(await root.getAttribute("data-theme-mode")).toBe(mode);

        const strip = page.locator(".ov-focus-strip");
        expect(await strip.locator("button").first().textContent()).toContain(
          language === "en" ? "Parallel Focus (3/4)" : "并行专注中（3/4）",
        );
        expect(await page.getByTestId("focus-row").count()).toBe(3);
        expect(await page.locator(".ov-rollover-banner").textContent()).toContain(
          language === "en" ? "Carried over 2 unfinished" : "昨日遗留 2 项未完成",
        );
        // The strip's themed frame: the accent-soft fill, not a fixed colour.
        const stripFill = await strip.evaluate((el) => getComputedStyle(el).backgroundColor);
        expect(stripFill).toBe(mode === "light" ? "rgba(37, 99, 235, 0.1)" : "rgba(94, 234, 212, 0.15)");
        await page.screenshot({ path: join(dir, `strip-banner-${language}-${mode}.png`) });

        // The range editor of a card whose range runs past midnight, with its end calendar open.
        await page.getByText(language === "en" ? "Prepare the weekly sync" : "准备周会").dblclick();
        const editor = page.getByTestId("task-editor");
        await editor.locator(".ov-time-range").waitFor();
        expect(await editor.getByTestId("range-span").textContent()).toBe(
          language === "en" ? "2d span · 3h" : "跨2天 · 3h",
        );
        await page.screenshot({ path: join(dir, `range-editor-${language}-${mode}.png`) });
        await editor
          .getByTitle(language === "en" ? "Select end date (supports cross-day)" : "选择结束日期（支持跨天）")
          .click();
        await page.locator(".ov-time-range-date-popover").waitFor();
        await page.screenshot({ path: join(dir, `range-calendar-${language}-${mode}.png`) });
        await context.close();
      }
    }
  });

  it("computes the tokens from the panel opacity, the theme and its mode", async () => {
    const { context, page } = await openPanel("en", "dark");
    const colours = await page.evaluate(() => {
      const root = document.documentElement;
      const probe = document.createElement("div");
      document.body.append(probe);
      const read = (token: string) => {
        probe.style.background = `var(${token})`;
        return getComputedStyle(probe).backgroundColor;
      };
      const set = (theme: string, mode: string | null) => {
        root.dataset.theme = theme;
        if (mode === null) delete root.dataset.themeMode;
        else root.dataset.themeMode = mode;
      };
      root.style.setProperty("--panel-opacity", "0.35");
      set("graphite", "dark");
      const darkCard = read("--ov-card");
      set("apple-light", "light");
      const lightCard = read("--ov-card");
      set("forest", "dark");
      const forestBorder = read("--ov-border");
      set("graphite", "dark");
      const graphiteBorder = read("--ov-border");
      // A light theme id without the light mode keeps the dark base.
      set("apple-light", null);
      const lightIdDarkBase = getComputedStyle(root).getPropertyValue("--ov-text").trim();
      return { darkCard, lightCard, forestBorder, graphiteBorder, lightIdDarkBase };
    });
    // Browsers keep alpha in 8 bits: 0.315 reads back as 0.314.
    const rgba = (text: string) => text.match(/[\d.]+/g)!.map(Number);
    const expectColour = (text: string, [r, g, b, a]: number[]) => {
      const [gotR, gotG, gotB, gotA] = rgba(text);
      expect([gotR, gotG, gotB]).toEqual([r, g, b]);
      expect(Math.abs(gotA - a)).toBeLessThan(0.003);
    };
    expectColour(colours.darkCard, [39, 39, 46, 0.35 * 0.84]);
    expectColour(colours.lightCard, [255, 255, 255, 0.35 * 0.9]);
    expectColour(colours.forestBorder, [204, 251, 241, 0.11]);
    expectColour(colours.graphiteBorder, [255, 255, 255, 0.095]);
    expect(colours.lightIdDarkBase).toBe("#f4f4f6");
    await context.close();
  });
});
