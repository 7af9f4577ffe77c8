// The calendar, the journey review and its share card on the built page in preview mode, with
// screenshots of the views and of the card in each layout for a person to look at.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Task } from "../src/records";
import { testTask } from "../src/testing/tasks";
import { buildAndServe, SMALLEST_PANEL, testOutputDir, textFit, type BuiltPage } from "./support";

// Friday 7 March 2025, 10:00 in Berlin: the logical today is 2025-03-07.
const NOW = new Date("2025-03-07T09:00:00.000Z");
const ZONE = "Europe/Berlin";

let built: BuiltPage;

beforeAll(async () => {
  built = await buildAndServe();
});

afterAll(async () => {
  await built?.close();
});

const history: Task[] = [
  testTask("h1", {
    title: "Ship the beta",
    status: "completed",
    priority: "P0",
    scheduledDate: "2025-03-06",
    completedAt: "2025-03-06T09:30:00.000Z",
    actualSec: 3600,
  }),
  testTask("h2", {
    title: "Review notes",
    status: "completed",
    scheduledDate: "2025-03-05",
    completedAt: "2025-03-05T14:00:00.000Z",
    actualSec: 1500,
  }),
  testTask("h3", { title: "Old plan", status: "abandoned", scheduledDate: "2025-03-03" }),
  testTask("h4", { title: "Stretch", recurrence: "daily", scheduledDate: "2025-03-07" }),
  testTask("h5", {
    title: "Earlier win",
    status: "completed",
    scheduledDate: "2025-02-20",
    completedAt: "2025-02-20T10:00:00.000Z",
    actualSec: 600,
  }),
];

async function openPanel(
  locale: string,
  colorScheme: "light" | "dark",
): Promise<{ context: BrowserContext; page: Page }> {
  const context = await built.openBrowser(locale, { timezoneId: ZONE, colorScheme });
  await context.addInitScript(
    ({ tasks, mode }) => {
      if (localStorage.getItem("orvane_e2e_seeded")) return;
      localStorage.setItem("orvane_e2e_seeded", "1");
      localStorage.setItem("orvane_onboarding_seeded_v1", "1");
      localStorage.setItem("orvane_dev_tasks", JSON.stringify(tasks));
      localStorage.setItem("orvane_dev_settings", JSON.stringify({}));
      localStorage.setItem("orvane_appearance_prefs_v1", JSON.stringify({ mode }));
    },
    { tasks: history, mode: colorScheme },
  );
  const page = await context.newPage();
  await page.clock.setFixedTime(NOW);
  await page.setViewportSize({ width: 460, height: 680 });
  await page.goto(built.baseUrl);
  await page.getByTestId("main-panel").waitFor();
  return { context, page };
}

describe("history views in the browser preview", () => {
  it("picks a day on the calendar and adds a task for it", async () => {
    const { context, page } = await openPanel("en-US", "light");
    await page.getByRole("tab", { name: /Calendar/ }).click();
    await page.getByTestId("calendar-view").waitFor();
    await page.locator('[data-date="2025-03-12"]').click();
    const field = page.getByPlaceholder("Add task for 03-12...");
    await field.fill("Dentist");
    await field.press("Enter");
    await expect.poll(() => page.getByTestId("calendar-section-start").textContent()).toContain("Dentist");
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("orvane_dev_tasks") ?? "[]"));
    expect(stored.find((t: Task) => t.title === "Dentist")).toMatchObject({
      scheduledDate: "2025-03-12",
      priority: "P2",
    });
    await context.close();
  });

  it("reviews 7 and 30 days and saves the share card through the preview's download", async () => {
    const { context, page } = await openPanel("en-US", "light");
    await page.getByRole("tab", { name: /Journey/ }).click();
    await page.getByTestId("trajectory-view").waitFor();
    await expect.poll(() => page.getByTestId("trajectory-completed").textContent()).toBe("2");
    await page.getByRole("button", { name: "30d" }).click();
    await expect.poll(() => page.getByTestId("trajectory-completed").textContent()).toBe("3");
    await page.getByRole("button", { name: "Share Card" }).click();
    const dialog = page.getByRole("dialog", { name: "Share Trajectory Card" });
    await dialog.getByAltText("Islet Echo share card preview").waitFor();
    const download = page.waitForEvent("download");
    await dialog.getByRole("button", { name: "Save PNG" }).click();
    const file = await download;
    expect(file.suggestedFilename()).toBe("Velloran-Echo-30d-mobile-2025-03-07.png");
    const saved = join(testOutputDir("history"), file.suggestedFilename());
    await file.saveAs(saved);
    expect([...readFileSync(saved).subarray(0, 8)]).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
    await dialog.getByText("Saved PNG").waitFor();
    await context.close();
  });

  it("lines the calendar and the journey up with the tab row above them", async () => {
    const { context, page } = await openPanel("en-US", "light");
    // The row's first and last controls mark the panel's content edges.
    const left = await page.locator(".ov-tab-row > :first-child").boundingBox();
    const right = await page.locator(".ov-tab-row > :last-child").boundingBox();
    const views = [
      { tab: /Calendar/, first: ".ov-cal-month" },
      { tab: /Journey/, first: ".ov-traj-toolbar" },
    ];
    for (const { tab, first } of views) {
      await page.getByRole("tab", { name: tab }).click();
      const box = await page.locator(first).boundingBox();
      expect(left && right && box).toBeTruthy();
      expect(Math.abs(box!.x - left!.x)).toBeLessThanOrEqual(1);
      // A scroll bar may take room on the right, but nothing reaches past the row.
      expect(box!.x + box!.width).toBeLessThanOrEqual(right!.x + right!.width + 1);
    }
    await context.close();
  });

  it.each([
    { locale: "en-US", share: "Share Card", dialog: "Share Trajectory Card" },
    { locale: "zh-CN", share: "图文分享", dialog: "轨迹图文分享" },
  ])(
    "shows the share button, the dialog's headline and the layouts' hints whole at the panel's smallest size ($locale)",
    async (texts) => {
      const { context, page } = await openPanel(texts.locale, "light");
      await page.setViewportSize(SMALLEST_PANEL);
      await page.getByRole("tab").nth(2).click();
      const share = page.getByRole("button", { name: texts.share });
      await share.waitFor();
      expect(await textFit(share)).toEqual({ across: 0, lines: 1 });
      await share.click();
      const dialog = page.getByRole("dialog", { name: texts.dialog });
      const headline = dialog.locator(".ov-share-title");
      await headline.waitFor();
      expect(await textFit(headline)).toEqual({ across: 0, lines: 1 });
      for (const hint of await dialog.locator(".ov-share-layout-hint").all()) {
        expect(await textFit(hint)).toEqual({ across: 0, lines: 1 });
      }
      await context.close();
    },
  );

  it.each([
    { locale: "en-US", mode: "light" as const },
    { locale: "zh-CN", mode: "dark" as const },
  ])("shows the views and the card in each layout ($locale, $mode)", async ({ locale, mode }) => {
    const dir = testOutputDir("history");
    const zh = locale === "zh-CN";
    const { context, page } = await openPanel(locale, mode);
    await page.getByRole("tab", { name: zh ? /日历/ : /Calendar/ }).click();
    await page.getByTestId("calendar-view").waitFor();
    await page.screenshot({ path: join(dir, `calendar-${locale}-${mode}.png`) });
    await page.getByRole("tab", { name: zh ? /轨迹/ : /Journey/ }).click();
    await page.getByTestId("trajectory-view").waitFor();
    await page.screenshot({ path: join(dir, `trajectory-${locale}-${mode}.png`) });
    await page.getByRole("button", { name: zh ? "图文分享" : "Share Card" }).click();
    const dialog = page.getByRole("dialog");
    const preview = dialog.getByTestId("share-preview").locator("img");
    await preview.waitFor();
    await page.screenshot({ path: join(dir, `share-mobile-${locale}-${mode}.png`) });
    const mobileSrc = await preview.getAttribute("src");
    await dialog.getByRole("button", { name: zh ? /电脑端/ : /Desktop/ }).click();
    await expect.poll(() => preview.getAttribute("src")).not.toBe(mobileSrc);
    await page.screenshot({ path: join(dir, `share-desktop-${locale}-${mode}.png`) });
    // The poster itself at full size, as the saved file is (the preview is drawn at its own size).
    for (const layout of ["desktop", "mobile"]) {
      if (layout === "mobile") await dialog.getByRole("button", { name: zh ? /手机端/ : /Mobile/ }).click();
      const download = page.waitForEvent("download");
      await dialog.getByRole("button", { name: zh ? "保存分享图" : "Save PNG" }).click();
      const file = join(dir, `poster-${layout}-${locale}-${mode}.png`);
      await (await download).saveAs(file);
      const png = readFileSync(file);
      expect(png.subarray(1, 4).toString()).toBe("PNG");
      // The width in the PNG header: the layout's own.
      expect(png.readUInt32BE(16)).toBe(layout === "mobile" ? 900 : 1600);
      await dialog.getByText(zh ? "已保存图片" : "Saved PNG").waitFor();
    }
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("dialog").count()).toBe(0);
    await context.close();
  });
});
