// The motion gate of the style sheet on the built page: every endless animation that any part's
// sheet declares runs while the root says "live", ends its turn and holds still at "rest", and
// jumps to its end at "off"; reduced motion still switches off what the named animations say.
import { readdirSync } from "node:fs";
import { join } from "node:path";
import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { buildAndServe, type BuiltPage } from "./support";

let built: BuiltPage;
let context: BrowserContext;
let page: Page;

interface Endless {
  selector: string;
  pseudo: string | null;
}

beforeAll(async () => {
  built = await buildAndServe();
  context = await built.openBrowser("en-US");
  page = await context.newPage();
  await page.goto(built.baseUrl);
  await page.locator("#root *").first().waitFor();
  // Every part's sheet, also those of parts the page loads only when they are opened.
  const sheets = readdirSync(join(built.distDir, "assets")).filter((name) => name.endsWith(".css"));
  await page.evaluate(async (names) => {
    // The browser preview under automation stills everything; the gate is what is tested here.
    delete document.documentElement.dataset.reducedEffects;
    await Promise.all(
      names.map(
        (name) =>
          new Promise((done) => {
            const link = document.createElement("link");
            link.rel = "stylesheet";
            link.href = `/assets/${name}`;
            link.onload = link.onerror = done;
            document.head.append(link);
          }),
      ),
    );
  }, sheets);
});

afterAll(async () => {
  await context?.close();
  await built?.close();
});

/** The selectors of every rule that gives an element an endless animation, one element each. */
async function mountEndless(): Promise<Endless[]> {
  return page.evaluate(() => {
    const found: { selector: string; pseudo: string | null }[] = [];
    const walk = (rules: CSSRuleList) => {
      for (const rule of Array.from(rules)) {
        if (rule instanceof CSSStyleRule) {
          if (rule.style.animationIterationCount.includes("infinite") || /\binfinite\b/.test(rule.style.animation)) {
            for (const selector of rule.selectorText.split(",")) {
              const match = /^\s*((?:\.[\w-]+)+)(::(?:before|after))?\s*$/.exec(selector);
              if (!match) throw new Error(`an endless animation on a selector this test cannot build: ${selector}`);
              found.push({ selector: match[1], pseudo: match[2] ?? null });
            }
          }
        } else if ("cssRules" in rule) {
          walk((rule as CSSGroupingRule).cssRules);
        }
      }
    };
    for (const sheet of Array.from(document.styleSheets)) walk(sheet.cssRules);
    const host = document.createElement("div");
    host.id = "motion-fixture";
    for (const { selector } of found) {
      const element = document.createElement("span");
      element.className = selector.split(".").filter(Boolean).join(" ");
      element.style.display = "inline-block";
      host.append(element);
    }
    // An equaliser bar as the focus mark draws it, for its resting height.
    const bar = document.createElement("span");
    bar.id = "motion-eq-bar";
    bar.className = "ov-eq-bar ov-eq-1";
    document.body.append(host, bar);
    return found;
  });
}

/** The computed iteration count and name of each fixture element's animation. */
function animations(endless: Endless[]): Promise<{ count: string; name: string }[]> {
  return page.evaluate((list) => {
    const host = document.getElementById("motion-fixture")!;
    return list.map(({ pseudo }, i) => {
      const style = getComputedStyle(host.children[i], pseudo);
      return { count: style.animationIterationCount, name: style.animationName };
    });
  }, endless);
}

const setMotion = (state: string) =>
  page.evaluate((value) => {
    document.documentElement.dataset.motion = value;
  }, state);

/** Animations of the document that are running without end. */
const runningEndless = () =>
  page.evaluate(
    () =>
      document
        .getAnimations()
        .filter((a) => a.playState === "running" && a.effect?.getComputedTiming().iterations === Infinity).length,
  );

describe("the motion gate", () => {
  it("runs every endless animation while live, stills each at rest and ends all when off", async () => {
    await page.emulateMedia({ reducedMotion: "no-preference" });
    const endless = await mountEndless();
    const selectors = endless.map((e) => e.selector + (e.pseudo ?? ""));
    // The named ones of the style sheet and those of the parts' own sheets.
    expect(selectors).toEqual(
      expect.arrayContaining([".ov-eq-1", ".ov-pet-float", ".ov-ambient-shimmer::after", ".ov-capsule-alert-icon"]),
    );

    await setMotion("live");
    for (const [i, a] of (await animations(endless)).entries()) expect(a.count, selectors[i]).toBe("infinite");
    expect(await runningEndless()).toBeGreaterThan(0);

    // As if the window had been looked at for a while: each motion is past its first turn.
    await page.evaluate(() => {
      for (const animation of document.getAnimations()) {
        const duration = Number(animation.effect?.getComputedTiming().duration ?? 0);
        animation.currentTime = 3 * duration + 17;
      }
    });

    await setMotion("rest");
    for (const [i, a] of (await animations(endless)).entries()) expect(a.count, selectors[i]).toBe("1");
    expect(await runningEndless()).toBe(0);
    const running = await page.evaluate(
      () =>
        document
          .getElementById("motion-fixture")!
          .getAnimations({ subtree: true })
          .filter((a) => a.playState === "running").length,
    );
    expect(running).toBe(0);
    // The resting frames: the equaliser bars stand at 4 px, the shimmer is a still bar.
    const rest = await page.evaluate(() => {
      const host = document.getElementById("motion-fixture")!;
      const bar = document.getElementById("motion-eq-bar")!;
      const shimmer = getComputedStyle(host.querySelector(".ov-ambient-shimmer")!, "::after");
      return { bar: getComputedStyle(bar).height, shimmer: [shimmer.width, shimmer.opacity] };
    });
    expect(rest.bar).toBe("4px");
    expect(rest.shimmer[1]).toBe("0.6");

    await setMotion("off");
    const off = await page.evaluate(() => {
      const style = getComputedStyle(document.getElementById("motion-fixture")!.children[0]);
      return [style.animationDuration, style.transitionDuration];
    });
    expect(off).toEqual(["1e-06s", "1e-06s"]);

    await setMotion("live");
    await expect.poll(runningEndless).toBeGreaterThan(0);
  });

  it("keeps reduced motion as the named animations say, whatever the gate says", async () => {
    await page.emulateMedia({ reducedMotion: "reduce" });
    await setMotion("live");
    const names = await page.evaluate(() => {
      const probe = (className: string) => {
        const element = document.createElement("span");
        element.className = className;
        document.body.append(element);
        const name = getComputedStyle(element).animationName;
        element.remove();
        return name;
      };
      return {
        gated: probe("ov-eq-1"),
        offUnderReduce: probe("ov-view-switch"),
        alwaysOn: probe("ov-ai-ripple"),
      };
    });
    expect(names).toEqual({ gated: "none", offUnderReduce: "none", alwaysOn: "ov-ai-card-ripple" });
    await page.emulateMedia({ reducedMotion: "no-preference" });
  });
});
