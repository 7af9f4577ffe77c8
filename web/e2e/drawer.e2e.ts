// The preferences drawer of the built page in the browser preview.
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { join } from "node:path";
import { buildAndServe, testOutputDir, type BuiltPage } from "./support";

let built: BuiltPage;

beforeAll(async () => {
  built = await buildAndServe();
});

afterAll(async () => {
  await built?.close();
});

async function openDrawer(context: BrowserContext): Promise<Page> {
  const page = await context.newPage();
  await page.goto(built.baseUrl);
  await page
    .getByRole("button", { name: /^(Settings|设置)$/ })
    .first()
    .click();
  await expect.poll(() => page.locator(".ov-drawer").count()).toBe(1);
  return page;
}

const storedSettings = (page: Page) =>
  page.evaluate(() => JSON.parse(localStorage.getItem("orvane_dev_settings") ?? "{}") as Record<string, unknown>);

describe("preferences drawer", () => {
  it("switches the theme and every view follows", async () => {
    const context = await built.openBrowser("en-US");
    const page = await openDrawer(context);
    await page.locator('[data-theme-id="forest"]').click();
    await expect.poll(() => page.locator("html").getAttribute("data-theme")).toBe("forest");
    await expect.poll(() => page.locator("html").getAttribute("data-theme-mode")).toBe("dark");
    await page.getByTitle("Back to tasks").click();
    await page.getByRole("tab", { name: "Calendar" }).click();
    expect(await page.locator("html").getAttribute("data-theme")).toBe("forest");
    await context.close();
  });

  it("stores a rule title with a space and an interval of 120", async () => {
    const context = await built.openBrowser("en-US");
    const page = await openDrawer(context);
    await page.getByRole("tab", { name: "Capsule & Alerts" }).click();
    const title = page.getByLabel("Rule title").first();
    await title.click();
    await title.fill("");
    await title.pressSequentially("Drink water", { delay: 120 });
    await title.press("Enter");
    const interval = page.getByLabel("Interval minutes").first();
    await interval.click();
    await interval.fill("");
    await interval.pressSequentially("120", { delay: 120 });
    await interval.press("Tab");
    await expect
      .poll(async () => {
        const rules = (await storedSettings(page)).periodicReminders as { title: string; intervalMin: number }[];
        return rules?.[0] && [rules[0].title, rules[0].intervalMin];
      })
      .toEqual(["Drink water", 120]);
    await context.close();
  });

  it("records a shortcut and exports JSON from the backup fold", async () => {
    const context = await built.openBrowser("en-US");
    const page = await openDrawer(context);
    await page.getByRole("tab", { name: "General" }).click();
    await page.getByRole("button", { name: "Panel / Capsule" }).click();
    await page.keyboard.press("Control+KeyK");
    await expect.poll(() => page.getByText("Shortcut updated to Ctrl + K").count()).toBe(1);
    await expect.poll(async () => (await storedSettings(page)).shortcutToggleMode).toBe("Control+KeyK");
    await page.getByText("Backup & Data").click();
    const download = page.waitForEvent("download");
    await page.getByText("Export JSON").click();
    expect((await download).suggestedFilename()).toMatch(/^Orvane-.*\.json$/);
    await expect.poll(() => page.getByText(/^Exported to /).count()).toBe(1);
    await context.close();
  });

  it.each(["en-US", "zh-CN"])("shows every tab in both themes for a person to look at (%s)", async (language) => {
    const context = await built.openBrowser(language);
    const page = await openDrawer(context);
    const dir = testOutputDir("drawer");
    const zh = language === "zh-CN";
    for (const mode of ["light", "dark"]) {
      await page.evaluate((m) => {
        const key = "orvane_appearance_prefs_v1";
        const prefs = JSON.parse(localStorage.getItem(key) ?? "{}");
        localStorage.setItem(key, JSON.stringify({ ...prefs, mode: m }));
        window.dispatchEvent(new Event("orvane-appearance-updated"));
      }, mode);
      await expect.poll(() => page.locator("html").getAttribute("data-theme-mode")).toBe(mode);
      const tabs = zh ? ["外观", "胶囊与提醒", "AI", "通用"] : ["Look", "Capsule & Alerts", "AI", "General"];
      for (const [index, name] of tabs.entries()) {
        await page.getByRole("tab", { name }).click();
        await page.waitForTimeout(300);
        await page.screenshot({ path: join(dir, `drawer-${index + 1}-${language}-${mode}.png`), fullPage: true });
      }
      await page.getByRole("tab", { name: tabs[0] }).click();
    }
    await context.close();
  });
});
