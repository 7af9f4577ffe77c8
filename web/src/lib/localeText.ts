// Texts that the string tables do not hold are written in both languages where they are shown:
// Chinese for "zh-CN", English for every other locale.
export function pick(locale: string, zh: string, en: string): string {
  return locale === "zh-CN" ? zh : en;
}
