import { describe, expect, it } from "vitest";
import { getStrings, resolveLocale } from "./strings";

describe("resolveLocale", () => {
  it.each([
    ["auto", "zh-TW", "zh-CN"],
    ["auto", "en-GB", "en"],
    ["auto", "fr", "en"],
    ["auto", null, "zh-CN"],
    [undefined, "ZH-hk", "zh-CN"],
    ["zh-CN", "en-US", "zh-CN"],
    ["en", "zh-CN", "en"],
    ["en-US", "zh-CN", "zh-CN"],
    ["zh", "de", "en"],
  ])("language %s in a %s web view -> %s", (language, view, expected) => {
    expect(resolveLocale(language, view)).toBe(expected);
  });
});

/** The shape of a table: every key with the kind of its entry, nested records included. */
function shape(value: unknown): unknown {
  if (typeof value === "function") return `fn/${value.length}`;
  if (Array.isArray(value)) return value.map(shape);
  if (value && typeof value === "object")
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, shape(v)]));
  return typeof value;
}

describe("getStrings", () => {
  it("has the same entries of the same kind in both languages", () => {
    expect(shape(getStrings("zh-CN"))).toEqual(shape(getStrings("en")));
  });

  it("gives Chinese for every locale other than en, and a fresh record each time", () => {
    expect(getStrings("de").app.loading).toBe("正在加载青屿待办...");
    expect(getStrings("en").app.loading).toBe("Loading Velloran...");
    expect(getStrings("en")).not.toBe(getStrings("en"));
  });

  it("fills parameters", () => {
    const en = getStrings("en");
    const zh = getStrings("zh-CN");
    expect(en.panel.focusStripTitle(3)).toBe("Parallel Focus (3/4)");
    expect(zh.panel.focusStripTitle(3)).toBe("并行专注中（3/4）");
    expect(en.app.completedUndo("Ship")).toBe('Completed "Ship"');
    expect(zh.app.deletedUndo("写周报")).toBe("已删除「写周报」");
    expect(en.panel.jumpSourceTitle("")).toBe("Switch to source window");
    expect(zh.capsule.jumpSourceTitle(null)).toBe("切回 来源窗口");
    expect(en.capsule.jumpSourceTitle("Cursor")).toBe("Jump back to Cursor");
    expect(en.timeRange.spanBadge(2, "26.5h")).toBe("2d span · 26.5h");
    expect(en.timeRange.spanBadge(1, "2.5h")).toBe("2.5h");
    expect(zh.timeRange.spanBadge(3, "")).toBe("跨3天");
    expect(en.settings.sqliteStatus(false, 2)).toBe("Error · 2 backups");
    expect(zh.settings.sqliteStatus(true, 7)).toBe("正常 · 7 份备份");
    expect(zh.settings.aiStatusRunning("127.0.0.1", 21740)).toBe("运行中 127.0.0.1:21740");
    expect(zh.quickCapture.startSuffix("09:00")).toBe("09:00 起");
  });
});
