// Lint rules of the pages: the recommended JavaScript and TypeScript rules and the rules of
// React hooks. Layout is Prettier's business, so no rule here is about it.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// A choice between two texts by the Chinese locale: `zh ? "…" : "…"` or `locale === "zh-CN" ? …`.
const chineseTest = '[test.type="Identifier"][test.name=/^(zh|isZh|isChinese)$/], [test.right.value="zh-CN"]';
const textBranch =
  '[consequent.type="TemplateLiteral"], [consequent.value=/.*/], [alternate.type="TemplateLiteral"], [alternate.value=/.*/]';
// Choosing the locale code itself is not a text.
const localeCode = '[consequent.value="zh-CN"]';

export default tseslint.config(
  { ignores: ["dist/", "node_modules/", "coverage/"] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: {
      ecmaVersion: 2022,
      globals: { ...globals.browser },
    },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    // A page text outside the string tables is written in one form, which a test can find and check.
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/**/*.test.{ts,tsx}", "src/testing/**"],
    rules: {
      "no-restricted-syntax": [
        "error",
        {
          selector: `ConditionalExpression:matches(${chineseTest}):matches(${textBranch}):not(${localeCode})`,
          message: "Write a text outside the string tables as pick(locale, zh, en) from lib/localeText.",
        },
      ],
    },
  },
  {
    files: ["e2e/**/*.ts", "*.config.{js,ts}", "vite.config.ts"],
    languageOptions: { globals: { ...globals.node } },
  },
);
