// Every text written at its place of use with `pick` gives both languages, and a Chinese text
// where the English one has words. The sources are read as written, so no text is missed.
import ts from "typescript";
import { describe, expect, it } from "vitest";
import { pick } from "./localeText";

const sources = import.meta.glob(["../**/*.{ts,tsx}", "!../**/*.test.{ts,tsx}", "!../testing/**"], {
  query: "?raw",
  import: "default",
  eager: true,
}) as Record<string, string>;

interface PickedText {
  where: string;
  zh: string;
  en: string;
}

/** The literal parts of a text argument (a template's substitutions left out); null for others. */
function literalText(node: ts.Expression): string | null {
  if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) return node.text;
  if (ts.isTemplateExpression(node))
    return node.head.text + node.templateSpans.map((span) => span.literal.text).join("");
  return null;
}

function pickedTexts(): PickedText[] {
  const found: PickedText[] = [];
  for (const [file, text] of Object.entries(sources)) {
    if (!text.includes("pick(")) continue;
    const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true, ts.ScriptKind.TSX);
    const visit = (node: ts.Node) => {
      if (ts.isCallExpression(node) && ts.isIdentifier(node.expression) && node.expression.text === "pick") {
        const [, zh, en] = node.arguments;
        const zhText = zh ? literalText(zh) : null;
        const enText = en ? literalText(en) : null;
        if (zhText !== null && enText !== null) {
          const line = source.getLineAndCharacterOfPosition(node.getStart(source)).line + 1;
          found.push({ where: `${file}:${line}`, zh: zhText, en: enText });
        }
      }
      ts.forEachChild(node, visit);
    };
    visit(source);
  }
  return found;
}

const CJK = /[\u3000-\u9fff\uff00-\uffef]/;
const WORD = /[A-Za-z]{2,}/;

describe("texts outside the string tables", () => {
  it("picks Chinese for zh-CN and English for every other locale", () => {
    expect(["zh-CN", "en", "en-US", "zh-TW", ""].map((locale) => pick(locale, "中", "en"))).toEqual([
      "中",
      "en",
      "en",
      "en",
      "en",
    ]);
  });

  it("give both languages, and Chinese where the English has words", () => {
    const texts = pickedTexts();
    expect(texts.length).toBeGreaterThan(200);
    const wrong = texts.filter(({ zh, en }) => !zh.trim() || !en.trim() || (WORD.test(en) && !CJK.test(zh)));
    expect(wrong).toEqual([]);
  });
});
