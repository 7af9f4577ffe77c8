// What the end-to-end files share: the built page served from a temporary folder, browsers with
// profiles of their own, and the folder screenshots go to for a person to look at.
import { createReadStream, existsSync, mkdirSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { chromium, type BrowserContext, type Locator } from "playwright-core";
import { build } from "vite";

export const WEB_ROOT = resolve(__dirname, "..");
const CHROMIUM = "/usr/bin/chromium";
const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};

/** Serves a folder: only files below it, index.html for the root. */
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

export interface BuiltPage {
  baseUrl: string;
  /** The folder the pages were built into. */
  distDir: string;
  /** A browser with an empty profile of its own. */
  openBrowser: (
    locale: string,
    options?: { timezoneId?: string; colorScheme?: "light" | "dark" },
  ) => Promise<BrowserContext>;
  close: () => Promise<void>;
}

/** Builds the pages into a temporary folder and serves them on a free loopback port. */
export async function buildAndServe(): Promise<BuiltPage> {
  const distDir = mkdtempSync(join(tmpdir(), "orvane-e2e-dist-"));
  const profileDirs: string[] = [];
  await build({ root: WEB_ROOT, logLevel: "warn", build: { outDir: distDir, emptyOutDir: true } });
  const server = await serve(distDir);
  return {
    baseUrl: `http://127.0.0.1:${(server.address() as AddressInfo).port}/`,
    distDir,
    openBrowser: (locale, options = {}) => {
      const profileDir = mkdtempSync(join(tmpdir(), "orvane-e2e-profile-"));
      profileDirs.push(profileDir);
      return chromium.launchPersistentContext(profileDir, {
        executablePath: CHROMIUM,
        locale,
        timezoneId: options.timezoneId,
        colorScheme: options.colorScheme,
        viewport: { width: 460, height: 680 },
        args: [
          "--disable-gpu",
          "--disable-background-networking",
          "--disable-component-update",
          "--disable-sync",
          "--no-first-run",
        ],
      });
    },
    close: async () => {
      await new Promise((done) => server.close(done));
      for (const dir of [distDir, ...profileDirs]) rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** Where screenshots go: $ORVANE_TEST_OUTPUT, else build/test-output of the repository. */
export function testOutputDir(...parts: string[]): string {
  const dir = join(process.env.ORVANE_TEST_OUTPUT || resolve(WEB_ROOT, "..", "build", "test-output"), ...parts);
  mkdirSync(dir, { recursive: true });
  return dir;
}

/** The panel window's smallest size: every text a person must read has to fit it whole. */
export const SMALLEST_PANEL = { width: 440, height: 540 };

/** How much wider a field's placeholder is than the room the field gives it (0 when it fits). */
export function placeholderOverflow(field: Locator): Promise<number> {
  return field.evaluate((element) => {
    const input = element as HTMLInputElement;
    const style = getComputedStyle(input, "::placeholder");
    const context = document.createElement("canvas").getContext("2d")!;
    context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const own = getComputedStyle(input);
    const room = input.clientWidth - parseFloat(own.paddingLeft) - parseFloat(own.paddingRight);
    return Math.max(0, Math.ceil(context.measureText(input.placeholder).width - room));
  });
}

/** How far an element's text runs past its box, and on how many lines its text stands. */
export function textFit(element: Locator): Promise<{ across: number; lines: number }> {
  return element.evaluate((node) => {
    const box = node as HTMLElement;
    // The distinct tops of the text's own boxes (icons aside).
    const lineTops = new Set<number>();
    const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
    for (let text = walker.nextNode(); text; text = walker.nextNode()) {
      const range = document.createRange();
      range.selectNodeContents(text);
      for (const rect of range.getClientRects()) if (rect.width > 0) lineTops.add(Math.round(rect.top));
    }
    return { across: Math.max(0, box.scrollWidth - box.clientWidth), lines: lineTops.size };
  });
}
