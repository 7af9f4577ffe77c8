// The capture dialog, the wrap-up, the guide and the ambient popover on the built page in preview
// mode, on a fixed clock, with screenshots of each for a person to look at.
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

async function openPanel(
  tasks: Task[],
  locale: string,
  colorScheme: "light" | "dark" = "light",
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await built.openBrowser(locale, { timezoneId: ZONE, colorScheme });
  await context.addInitScript(
    (seed) => {
      if (localStorage.getItem("orvane_e2e_seeded")) return;
      localStorage.setItem("orvane_e2e_seeded", "1");
      localStorage.setItem("orvane_onboarding_seeded_v1", "1");
      localStorage.setItem("orvane_dev_tasks", JSON.stringify(seed.tasks));
      localStorage.setItem("orvane_appearance_prefs_v1", JSON.stringify({ mode: seed.colorScheme }));
    },
    { tasks, colorScheme },
  );
  const page = await context.newPage();
  await page.clock.setFixedTime(NOW);
  await page.goto(built.baseUrl);
  await page.getByTestId("main-panel").waitFor();
  return { context, page };
}

const stored = (page: Page): Promise<Task[]> =>
  page.evaluate(() => JSON.parse(localStorage.getItem("orvane_dev_tasks") ?? "[]"));

const localTime = (instant: string | null) =>
  instant === null ? null : new Date(instant).toLocaleString("sv-SE", { timeZone: ZONE, hour12: false }).slice(0, 16);

describe("companions of the panel in the browser preview", () => {
  it.each([
    ["en-US", "Quick capture", "tomorrow 15:00 meeting 30m p1", "meeting"],
    ["zh-CN", "快速录入", "明天 下午3点 开会 30分钟 P1", "开会"],
  ])("a line typed into the capture dialog becomes the stored task (%s)", async (locale, label, line, title) => {
    const { context, page } = await openPanel([], locale);
    await page.keyboard.press("Control+k");
    const field = page.getByRole("textbox", { name: label });
    await field.fill(line);
    await field.press("Enter");
    await expect.poll(async () => (await stored(page)).find((t) => t.title === title) ?? null).not.toBeNull();
    const task = (await stored(page)).find((t) => t.title === title)!;
    expect(task).toMatchObject({ priority: "P1", estimatedMin: 30, scheduledDate: "2025-03-08" });
    expect(localTime(task.dueAt ?? task.startAt)).toBe("2025-03-08 15:00");
    await expect.poll(() => page.getByRole("dialog", { name: label }).count()).toBe(0);
    await context.close();
  });

  it("quits from the wrap-up after pausing both running timers", async () => {
    const running = (id: string, title: string) =>
      testTask(id, { title, isFocused: true, focusStartedAt: "2025-03-07T08:30:00.000Z" });
    const { context, page } = await openPanel([running("a", "Write report"), running("b", "Review PR")], "en-US");
    await page.getByRole("button", { name: "Wrap up & Quit" }).click();
    const dialog = page.getByRole("dialog", { name: "Stepping away for a calm break?" });
    await dialog.waitFor();
    expect(await dialog.textContent()).toContain("Active focus timer will be saved automatically before quitting");
    await page.screenshot({ path: `${testOutputDir("companions")}/wrap-up-en-light.png` });

    // Outside the shell the quit closes the page window when the browser lets it.
    await dialog.getByRole("button", { name: "Wrap Up & Quit" }).click();
    const paused = async () => {
      const tasks: Task[] = page.isClosed()
        ? await (async () => {
            const other = await context.newPage();
            await other.goto(`${built.baseUrl}?view=reminder-popup`);
            return stored(other);
          })()
        : await stored(page);
      return tasks.map((t) => [t.id, t.isFocused, t.focusStartedAt, t.actualSec]);
    };
    await expect.poll(paused, { timeout: 10000 }).toEqual([
      ["a", true, null, 1800],
      ["b", true, null, 1800],
    ]);
    await context.close();
  });

  it.each([
    ["en-US", "light"],
    ["zh-CN", "dark"],
    ["en-US", "dark"],
    ["zh-CN", "light"],
  ] as const)("shows the guide, the ambient popover and the capture window (%s, %s)", async (locale, scheme) => {
    const out = testOutputDir("companions");
    const tag = `${locale === "zh-CN" ? "zh-CN" : "en"}-${scheme}`;
    const zh = locale === "zh-CN";
    const { context, page } = await openPanel(
      [testTask("a", { title: zh ? "写周报" : "Weekly report" })],
      locale,
      scheme,
    );
    await page.getByRole("button", { name: zh ? "青屿待办沉浸" : "Immersion" }).click();
    const popover = page.getByRole("dialog", { name: zh ? "青屿环境音" : "Islet Ambient Sound" });
    await popover.getByRole("button", { name: zh ? "微雨" : "Rain" }).click();
    expect(await popover.getByTestId("ambient-status").textContent()).toBe("45%");
    await page.screenshot({ path: `${out}/ambient-${tag}.png` });
    await popover.getByRole("button", { name: zh ? "30 秒上手速查卡" : "30-Second Quick Guide" }).click();
    const guide = page.getByRole("dialog", { name: zh ? "30 秒上手速查卡" : "30-Second Quick Guide" });
    await guide.waitFor();
    expect(await page.evaluate(() => localStorage.getItem("orvane_ambient_sound_v1"))).toBe(
      JSON.stringify({ kind: "rain", volume: 0.45 }),
    );
    await page.screenshot({ path: `${out}/guide-${tag}.png` });
    await page.keyboard.press("Escape");
    await expect.poll(() => guide.count()).toBe(0);

    await page.keyboard.press("Control+k");
    const field = page.getByRole("textbox", { name: zh ? "快速录入" : "Quick capture" });
    await field.fill(zh ? "明天 18:00 交报告 !p0 每周" : "tomorrow 18:00 hand in report !p0 weekly");
    await page.screenshot({ path: `${out}/capture-dialog-${tag}.png` });
    await page.keyboard.press("Escape");

    const capture = await context.newPage();
    await capture.setViewportSize({ width: 520, height: 180 });
    await capture.clock.setFixedTime(NOW);
    await capture.goto(`${built.baseUrl}?view=quick-capture`);
    const line = capture.getByRole("textbox", { name: zh ? "记下一件要做的事" : "Capture a task" });
    await line.fill(zh ? "写周报 明天 9:30 P1 30分钟" : "weekly report tomorrow 9:30 P1 30m");
    await capture.getByTestId("capture-chips").waitFor();
    await capture.screenshot({ path: `${out}/capture-window-${tag}.png` });
    await context.close();
  });

  it.each([
    ["en-US", "light"],
    ["zh-CN", "dark"],
  ] as const)("draws the reminder card of each kind from a stored payload (%s, %s)", async (locale, scheme) => {
    const zh = locale === "zh-CN";
    const context = await built.openBrowser(locale, { timezoneId: ZONE, colorScheme: scheme });
    const payloads = [
      {
        kind: "task",
        id: "alert-1",
        title: zh ? "发布说明 · 10 分钟后截止" : "Ship the release notes · due in 10 minutes",
        subtitle: zh ? "紧急任务即将到期" : "Urgent Task Due Soon",
        taskId: "t1",
        isPreview: false,
        dockEdge: null,
      },
      {
        kind: "periodic",
        id: "rule-1",
        title: zh ? "喝水休息一下" : "Stand up and hydrate",
        subtitle: "",
        taskId: null,
        isPreview: true,
        dockEdge: "none",
      },
    ];
    // A desktop shell of the page's own, answering what the card asks for; each page sets its payload.
    await context.addInitScript(
      ({ mode, language }) => {
        localStorage.setItem("orvane_appearance_prefs_v1", JSON.stringify({ mode }));
        const w = window as unknown as { reminderPayload?: unknown };
        const answers: Record<string, () => unknown> = {
          get_snapshot: () => ({ logicalToday: "2025-03-07", settings: { language, capsuleOpacity: 0.84 } }),
          get_reminder_popup: () => w.reminderPayload ?? null,
        };
        Object.assign(window, {
          __ORVANE__: { label: "reminder-popup" },
          webkit: {
            messageHandlers: {
              orvane: {
                postMessage: async (message: string) => {
                  const { cmd } = JSON.parse(message) as { cmd: string };
                  return JSON.stringify({ ok: true, value: answers[cmd]?.() ?? 1 });
                },
              },
            },
          },
        });
      },
      { mode: scheme, language: zh ? "zh-CN" : "en" },
    );
    const out = testOutputDir("companions");
    for (const payload of payloads) {
      const page = await context.newPage();
      await page.setViewportSize({ width: 348, height: 54 });
      await page.addInitScript((value) => Object.assign(window, { reminderPayload: value }), payload);
      await page.goto(`${built.baseUrl}?view=reminder-popup`);
      const card = page.getByTestId("reminder-card");
      await card.waitFor();
      const buttons = await card.getByRole("button").allTextContents();
      if (payload.kind === "task") expect(buttons).toEqual([zh ? "专注" : "Focus", "+1h", ""]);
      else expect(buttons).toEqual([zh ? "知道了" : "Got it", "+10m"]);
      await page.screenshot({ path: `${out}/reminder-${payload.kind}-${zh ? "zh-CN" : "en"}-${scheme}.png` });
      await page.close();
    }
    await context.close();
  });
});
