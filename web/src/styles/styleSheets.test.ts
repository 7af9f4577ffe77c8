// Every part's style sheet becomes global once the part is loaded (the settings drawer and the
// views are fetched in the background), so a class that two parts style alike changes the other
// part's look as soon as both are loaded.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative, sep } from "node:path";
import { describe, expect, it } from "vitest";

// The page tests run from the web folder.
const SRC = join(process.cwd(), "src");

function styleSheets(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return styleSheets(path);
    return entry.name.endsWith(".css") ? [path] : [];
  });
}

/** A selector list cut at its own commas, not at those inside `:is(...)` and the like. */
function topLevelParts(list: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < list.length; i++) {
    if (list[i] === "(") depth++;
    else if (list[i] === ")") depth--;
    else if (list[i] === "," && depth === 0) {
      parts.push(list.slice(start, i));
      start = i + 1;
    }
  }
  return [...parts, list.slice(start)];
}

/** The class names a style sheet styles on their own (a selector that is one class, with or without a state). */
function ownClasses(css: string): Set<string> {
  const classes = new Set<string>();
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  for (const match of text.matchAll(/([^{}@;]+)\{/g)) {
    for (const selector of topLevelParts(match[1])) {
      const own = /^\s*\.([\w-]+)(?::[\w-]+)?\s*$/.exec(selector);
      if (own) classes.add(own[1]);
    }
  }
  return classes;
}

describe("style sheets of the parts", () => {
  it("reads the classes a sheet styles on their own", () => {
    const css = `/* .ov-comment { } */
.ov-a { color: red; }
.ov-b:hover, .ov-c { color: blue; }
.ov-d .ov-e { color: green; }
:is(.ov-h, .ov-i).ov-j { color: teal; }
@media (prefers-reduced-motion: no-preference) { .ov-f { animation: none; } }
@keyframes ov-g { from { opacity: 0; } to { opacity: 1; } }`;
    expect([...ownClasses(css)].sort()).toEqual(["ov-a", "ov-b", "ov-c", "ov-f"]);
  });

  it("never style one class in two parts' folders", () => {
    // The shared sheets under styles/ are the base the parts build on; only the parts are compared.
    const owners = new Map<string, Set<string>>();
    for (const file of styleSheets(SRC)) {
      const folder = relative(SRC, file).split(sep)[0];
      if (folder === "styles" || !file.includes(sep, SRC.length + 1)) continue;
      for (const name of ownClasses(readFileSync(file, "utf8"))) {
        owners.set(name, new Set([...(owners.get(name) ?? []), folder]));
      }
    }
    const shared = [...owners]
      .filter(([, folders]) => folders.size > 1)
      .map(([name, f]) => `${name}: ${[...f].sort()}`);
    expect(shared).toEqual([]);
  });
});
