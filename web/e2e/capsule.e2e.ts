// The time capsule on the built page in preview mode: the idle face and its first-use hint, the
// carousel of focused tasks, the toolbar by capsule size, and screenshots for a person to see.
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Task } from "../src/records";
import { alertDetailHeight, capsuleLayoutRequest } from "../src/CapsuleView/capsuleLayout";
import { capsuleSizes, type CapsuleSizeKey } from "../src/CapsuleView/capsuleModel";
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

const task = (over: Partial<Task> & { id: string; title: string }) => testTask(over.id, over);

interface Seed {
  tasks: Task[];
  settings?: Record<string, unknown>;
  hintSeen?: boolean;
}

async function openCapsule(
  seed: Seed,
  locale = "en-US",
  colorScheme: "light" | "dark" = "light",
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await built.openBrowser(locale, { timezoneId: ZONE, colorScheme });
  await context.addInitScript(
    (value) => {
      if (localStorage.getItem("orvane_e2e_seeded")) return;
      localStorage.setItem("orvane_e2e_seeded", "1");
      localStorage.setItem("orvane_onboarding_seeded_v1", "1");
      if (value.hintSeen !== false) localStorage.setItem("orvane_capsule_first_hint_v1", "1");
      localStorage.setItem("orvane_dev_tasks", JSON.stringify(value.tasks));
      localStorage.setItem(
        "orvane_dev_settings",
        JSON.stringify({ language: "en", windowMode: "capsule", ...(value.settings ?? {}) }),
      );
      localStorage.setItem("orvane_appearance_prefs_v1", JSON.stringify({ mode: value.scheme }));
    },
    { ...seed, scheme: colorScheme },
  );
  const page = await context.newPage();
  await page.clock.setFixedTime(NOW);
  await page.goto(built.baseUrl);
  await page.getByTestId("capsule-view").waitFor();
  return { context, page };
}

const stored = (page: Page): Promise<Task[]> =>
  page.evaluate(() => JSON.parse(localStorage.getItem("orvane_dev_tasks") ?? "[]"));

const done = (id: string) =>
  task({ id, title: `Done ${id}`, status: "completed", completedAt: "2025-03-07T08:30:00.000Z" });

// Each language in each theme, for the screenshots.
const LOOKS = (
  [
    ["en-US", "en"],
    ["zh-CN", "zh-CN"],
  ] as const
).flatMap(([locale, language]) => (["light", "dark"] as const).map((scheme) => [locale, language, scheme] as const));

describe("the capsule in the browser preview", () => {
  it("counts the day's sprouts and keeps the first-use hint dismissed", async () => {
    const { context, page } = await openCapsule({ tasks: [done("a"), done("b")], hintSeen: false });
    expect(await page.getByTestId("capsule-sprouts").textContent()).toBe("2 sprouts lit today · Take a breather");
    const hint = page.getByTestId("capsule-hint");
    expect(await hint.textContent()).toContain("Double-click to expand · Drag to edge");
    await page.getByRole("button", { name: "Dismiss tip" }).click();
    await expect.poll(() => hint.count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem("orvane_capsule_first_hint_v1"))).toBe("1");
    await page.reload();
    await page.getByTestId("capsule-view").waitFor();
    expect(await page.getByTestId("capsule-hint").count()).toBe(0);
    await context.close();
  });

  it("carries four of five focused tasks, shows a needs-attention message, and a dot switches timers", async () => {
    const running = "2025-03-07T08:50:00.000Z";
    const { context, page } = await openCapsule({
      tasks: [
        task({ id: "f1", title: "Run tests", isFocused: true, focusStartedAt: running }),
        task({
          id: "f2",
          title: "Agent run",
          isFocused: true,
          focusState: "needs_attention",
          attentionMessage: "Approve the migration",
        }),
        task({ id: "f3", title: "Write notes", isFocused: true }),
        task({ id: "f4", title: "Plan sprint", isFocused: true }),
        task({ id: "f5", title: "Fifth", isFocused: true }),
      ],
    });
    const pill = page.getByTestId("capsule-focused");
    expect(await pill.textContent()).toContain("Approve the migration");
    expect(await page.getByTestId("capsule-dots").locator("button").count()).toBe(4);
    await page.getByTestId("capsule-dots").getByRole("button", { name: "Write notes" }).click();
    await expect
      .poll(async () => (await stored(page)).filter((t) => t.focusStartedAt !== null).map((t) => t.id))
      .toEqual(["f3"]);
    expect(await pill.textContent()).toContain("Write notes");
    await context.close();
  });

  it.each([
    ["compact", false],
    ["large", true],
  ])("shows the %s capsule's toolbar on hover", async (capsuleSize, prefix) => {
    const { context, page } = await openCapsule({
      tasks: [task({ id: "f", title: "Focus", isFocused: true, focusStartedAt: "2025-03-07T08:50:00.000Z" })],
      settings: { capsuleSize },
    });
    const height = await page.getByTestId("capsule-focused").evaluate((el) => el.getBoundingClientRect().height);
    expect(height).toBe(capsuleSize === "large" ? 40 : 30);
    await page.getByTestId("capsule-focused").hover();
    const toolbar = page.getByTestId("capsule-toolbar");
    await toolbar.waitFor();
    for (const name of ["Pause focus", "Complete current task", "Dock to edge", "Expand Main Panel"]) {
      expect(await toolbar.getByRole("button", { name }).count()).toBe(1);
    }
    expect((await toolbar.textContent())?.includes("Today")).toBe(prefix);
    await context.close();
  });

  it("fits the busiest toolbar of a docked standard capsule inside the capsule", async () => {
    const step = (id: string, completed: boolean) => ({
      id,
      taskId: "a",
      title: id,
      completed,
      sortOrder: 0,
      createdAt: "2025-03-07T08:00:00.000Z",
    });
    const { context, page } = await openCapsule(
      {
        tasks: [
          task({
            id: "a",
            title: "合并请求",
            isFocused: true,
            focusState: "needs_attention",
            attentionMessage: "需要你确认合并",
            sourceApp: "Terminal",
            subtasks: [step("s1", true), step("s2", false)],
          }),
          task({ id: "b", title: "站会", isFocused: true, focusStartedAt: "2025-03-07T08:50:00.000Z" }),
        ],
        settings: { language: "zh-CN", capsuleDockEdge: "right" },
      },
      "zh-CN",
    );
    // As wide as the window of a standard capsule.
    await page.setViewportSize({ width: 280, height: 200 });
    await page.getByTestId("capsule-focused").hover();
    const toolbar = page.getByTestId("capsule-toolbar");
    await toolbar.waitFor();
    // Every planned element is drawn inside the strip: none is cut at the capsule's edge.
    const fit = await toolbar.evaluate((el) => {
      const box = el.getBoundingClientRect();
      const items = [...el.children].map((child) => child.getBoundingClientRect());
      return { width: box.width, overflow: el.scrollWidth - el.clientWidth, lastRight: items.at(-1)!.right - box.left };
    });
    expect(fit.width).toBe(280);
    expect(fit.overflow).toBe(0);
    expect(fit.lastRight).toBeLessThanOrEqual(280);
    expect(await toolbar.getByRole("button", { name: "展开主面板" }).count()).toBe(1);
    await context.close();
  });

  it.each([
    ["without steps", 0, 82],
    ["with two steps", 2, 160],
  ])("fits the quick switch %s into the room its window asks for", async (_, stepCount, room) => {
    const steps = Array.from({ length: stepCount }, (__, i) => ({
      id: `s${i}`,
      taskId: "a",
      title: `Step ${i}`,
      completed: i === 0,
      sortOrder: i,
      createdAt: "2025-03-07T08:00:00.000Z",
    }));
    const { context, page } = await openCapsule({
      tasks: [
        task({ id: "a", title: "Current", isFocused: true, subtasks: steps }),
        task({ id: "b", title: "Other", isFocused: true }),
      ],
    });
    await page.setViewportSize({ width: 280, height: 400 });
    await page.locator(".ov-capsule-title-area").click();
    const menu = page.getByTestId("capsule-switch-menu");
    await menu.waitFor();
    const box = await menu.evaluate((el) => ({
      height: el.getBoundingClientRect().height,
      hidden: el.scrollHeight - el.clientHeight,
    }));
    expect(box.height).toBeLessThanOrEqual(room);
    expect(box.hidden).toBe(0);
    expect(await menu.getByRole("button", { name: "Open Main Panel" }).isVisible()).toBe(true);
    await context.close();
  });

  const sizesAndLanguages = (["compact", "standard", "large"] as const).flatMap((size) =>
    (["en", "zh-CN"] as const).map((language) => [size, language] as const),
  );

  it.each(sizesAndLanguages)(
    "lets a person read a task alert on a %s capsule in %s",
    async (capsuleSize: CapsuleSizeKey, language) => {
      const zh = language === "zh-CN";
      const title = zh ? "把季度报告发给设计评审" : "Send the quarterly report";
      const { context, page } = await openCapsule(
        {
          // Due a minute ago: the plan tick raises its alert at once.
          tasks: [task({ id: "late", title, dueAt: "2025-03-07T08:59:00.000Z" })],
          settings: { language, capsuleSize },
        },
        zh ? "zh-CN" : "en-US",
      );
      await page.setViewportSize({ width: capsuleSizes[capsuleSize].width, height: 40 });
      const alert = page.getByTestId("capsule-task-alert");
      await alert.waitFor();
      const text = page.getByTestId("capsule-task-alert-text");
      const message = (await text.textContent()) ?? "";
      expect(message).toContain(title);
      // In the pill the message takes up to two lines, none of them cut across.
      const inPill = await text.evaluate((el) => ({
        lines: Math.round(el.clientHeight / parseFloat(getComputedStyle(el).lineHeight)),
        cutRight: el.scrollWidth - el.clientWidth,
        bottom: el.getBoundingClientRect().bottom,
        pillBottom: el.parentElement!.getBoundingClientRect().bottom,
      }));
      expect(inPill.lines).toBeGreaterThanOrEqual(1);
      expect(inPill.lines).toBeLessThanOrEqual(2);
      expect(inPill.cutRight).toBeLessThanOrEqual(0);
      expect(inPill.bottom).toBeLessThanOrEqual(inPill.pillBottom);
      expect(await alert.getAttribute("title")).toBe(
        `${zh ? "青屿待办 紧急提醒" : "Velloran Urgent Alert"} · ${message}`,
      );

      // The pointer on it opens the whole alert below it, drawn whole inside the room the
      // window asks for.
      await page.setViewportSize({ width: capsuleSizes[capsuleSize].width, height: 300 });
      await alert.hover();
      const detail = page.getByTestId("capsule-task-alert-detail");
      await detail.waitFor();
      expect(await detail.textContent()).toBe(`${zh ? "青屿待办 紧急提醒" : "Velloran Urgent Alert"}${message}`);
      const room = capsuleLayoutRequest({
        peeking: false,
        alertShown: true,
        alertDetail: alertDetailHeight(message, capsuleSizes[capsuleSize].width),
        pillHeight: capsuleSizes[capsuleSize].height,
        hovered: false,
        celebrating: false,
        hasCurrentTask: false,
        idlePopover: "none",
        pendingCount: 1,
        switchMenuOpen: false,
        switchListLength: 0,
        focusListShown: false,
        carouselCount: 0,
        subtaskPanelOpen: false,
        subtaskCount: 0,
        subtasksDone: 0,
        hintShown: false,
      }).bottomExtra;
      const card = await detail.evaluate((el) => ({
        hidden: el.scrollHeight - el.clientHeight,
        bottom: el.getBoundingClientRect().bottom,
        top: document.querySelector("[data-testid=capsule-task-alert]")!.getBoundingClientRect().top,
      }));
      expect(card.hidden).toBeLessThanOrEqual(0);
      expect(card.bottom - card.top).toBeLessThanOrEqual(capsuleSizes[capsuleSize].height + room);
      await page.setViewportSize({
        width: capsuleSizes[capsuleSize].width,
        height: capsuleSizes[capsuleSize].height + room,
      });
      await page.screenshot({ path: `${testOutputDir("capsule")}/alert-detail-${capsuleSize}-${language}.png` });
      await context.close();
    },
  );

  it.each(sizesAndLanguages)(
    "fits a full quick switch with steps on a %s capsule in %s into its window",
    async (capsuleSize: CapsuleSizeKey, language) => {
      const zh = language === "zh-CN";
      const steps = Array.from({ length: 3 }, (__, i) => ({
        id: `s${i}`,
        taskId: "a",
        title: zh ? `第 ${i + 1} 步：核对数据` : `Step ${i + 1}: check the data`,
        completed: i === 0,
        sortOrder: i,
        createdAt: "2025-03-07T08:00:00.000Z",
      }));
      const others = Array.from({ length: 6 }, (__, i) =>
        task({
          id: `o${i}`,
          title: zh ? `待办事项 ${i + 1}` : `Pending task ${i + 1}`,
          priority: i === 0 ? "P0" : "P2",
        }),
      );
      const { context, page } = await openCapsule(
        {
          tasks: [task({ id: "a", title: zh ? "当前任务" : "Current", isFocused: true, subtasks: steps }), ...others],
          settings: { language, capsuleSize },
        },
        zh ? "zh-CN" : "en-US",
      );
      await page.setViewportSize({ width: capsuleSizes[capsuleSize].width, height: 400 });
      await page.locator(".ov-capsule-title-area").click();
      const menu = page.getByTestId("capsule-switch-menu");
      await menu.waitFor();
      const room = capsuleLayoutRequest({
        peeking: false,
        alertShown: false,
        pillHeight: capsuleSizes[capsuleSize].height,
        hovered: false,
        celebrating: false,
        hasCurrentTask: true,
        idlePopover: "none",
        pendingCount: 7,
        switchMenuOpen: true,
        switchListLength: 6,
        focusListShown: false,
        carouselCount: 1,
        subtaskPanelOpen: false,
        subtaskCount: 3,
        subtasksDone: 1,
        hintShown: false,
      }).bottomExtra;
      const box = await menu.evaluate((el) => {
        const pill = document.querySelector("[data-testid=capsule-focused]")!.getBoundingClientRect();
        const last = el.lastElementChild!.getBoundingClientRect();
        const list = el.querySelector("[data-testid=capsule-switch-list]") as HTMLElement;
        return {
          below: el.getBoundingClientRect().bottom - pill.bottom,
          lastBelow: last.bottom - pill.bottom,
          hidden: el.scrollHeight - el.clientHeight,
          listShown: list.clientHeight,
          listRows: list.querySelectorAll("button").length,
          listWhole: list.scrollHeight,
        };
      });
      // Everything down to the panel button lies inside the window's room below the pill; the
      // task rows that have no room scroll within their list, which shows whole rows only.
      expect(box.hidden).toBe(0);
      expect(box.below).toBeLessThanOrEqual(room);
      expect(box.lastBelow).toBeLessThanOrEqual(room);
      expect(box.listRows).toBe(6);
      expect(box.listShown % 28).toBe(0);
      expect(box.listShown).toBeGreaterThanOrEqual(28);
      expect(box.listWhole).toBe(6 * 28);
      // The window as the native side makes it: the hover toolbar's room above the pill too.
      await page.setViewportSize({
        width: capsuleSizes[capsuleSize].width,
        height: 38 + capsuleSizes[capsuleSize].height + room,
      });
      await page.screenshot({ path: `${testOutputDir("capsule")}/switch-${capsuleSize}-${language}.png` });
      await context.close();
    },
  );

  it("takes screenshots of the capsule's faces in both themes and both languages", async () => {
    const dir = testOutputDir("capsule");
    for (const [locale, language, scheme] of LOOKS) {
      const zh = language === "zh-CN";
      const { context, page } = await openCapsule(
        {
          tasks: [
            task({
              id: "f1",
              title: zh ? "评审新版设计稿" : "Review the new design",
              isFocused: true,
              focusStartedAt: "2025-03-07T08:40:00.000Z",
              priority: "P1",
            }),
            task({ id: "f2", title: zh ? "回复客户邮件" : "Reply to client mail", isFocused: true }),
          ],
          settings: { language },
        },
        locale,
        scheme,
      );
      await page.setViewportSize({ width: 280, height: 200 });
      await page.screenshot({ path: `${dir}/focused-${language}-${scheme}.png` });
      await page.getByTestId("capsule-focused").hover();
      await page.getByTestId("capsule-toolbar").waitFor();
      await page.screenshot({ path: `${dir}/hover-${language}-${scheme}.png` });
      await context.close();
    }
  });

  it("takes screenshots of a task alert and its whole text in both themes and both languages", async () => {
    const dir = testOutputDir("capsule");
    for (const [locale, language, scheme] of LOOKS) {
      const zh = language === "zh-CN";
      const late = await openCapsule(
        {
          tasks: [
            task({
              id: "late",
              title: zh ? "把季度报告发给设计评审" : "Send the quarterly report",
              dueAt: "2025-03-07T08:59:00.000Z",
            }),
          ],
          settings: { language },
        },
        locale,
        scheme,
      );
      await late.page.setViewportSize({ width: 280, height: 40 });
      await late.page.getByTestId("capsule-task-alert").waitFor();
      await late.page.screenshot({ path: `${dir}/alert-${language}-${scheme}.png` });
      await late.page.setViewportSize({ width: 280, height: 120 });
      await late.page.getByTestId("capsule-task-alert").hover();
      await late.page.getByTestId("capsule-task-alert-detail").waitFor();
      await late.page.screenshot({ path: `${dir}/alert-hover-${language}-${scheme}.png` });
      await late.context.close();
    }
  });
});
