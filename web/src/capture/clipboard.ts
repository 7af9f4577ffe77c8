// The clipboard suggestion of the quick-capture window: a web address or an error text that
// the user may attach to the new task as its note. Lengths count UTF-16 code units, as the
// pages do, but a cut never splits a surrogate pair: half a pair is not valid UTF-16, and the
// native side refuses a task whose note holds one.

export interface ClipboardSuggestion {
  kind: "url" | "error";
  preview: string;
  content: string;
}

const MIN_LENGTH = 6;
const MAX_CONTENT = 1500;
const URL_PREVIEW_MAX = 52;
const URL_PREVIEW_CUT = 49;
const ERROR_PREVIEW_MAX = 48;
const ERROR_PREVIEW_CUT = 45;
const ELLIPSIS = "…";

const URL_RE = /^https?:\/\/[^\p{White_Space}]+$/iu;
const ERROR_RES: readonly RegExp[] = [
  /error:/i,
  /exception/i,
  /traceback/i,
  /panic:/i,
  /\bfail\b/i,
  /err!/i,
  /at\p{White_Space}+[^\p{White_Space}]+:[0-9]+/iu,
];

/** The first `units` UTF-16 code units of the text, one fewer when that would halve a pair. */
export function cutAtCodePoint(text: string, units: number): string {
  if (text.length <= units) return text;
  const last = text.charCodeAt(units - 1);
  const isHighSurrogate = last >= 0xd800 && last <= 0xdbff;
  return text.slice(0, isHighSurrogate ? units - 1 : units);
}

export function classifyClipboard(text: string): ClipboardSuggestion | null {
  const trimmed = text.trim();
  if (trimmed.length < MIN_LENGTH) return null;
  const content = trimmed.length > MAX_CONTENT ? cutAtCodePoint(trimmed, MAX_CONTENT) + ELLIPSIS : trimmed;

  if (URL_RE.test(content)) {
    const preview = content.length <= URL_PREVIEW_MAX ? content : cutAtCodePoint(content, URL_PREVIEW_CUT) + ELLIPSIS;
    return { kind: "url", preview, content };
  }

  const lines = content.split(/\r?\n/).filter((line) => line.trim() !== "");
  if (lines.length >= 2 || ERROR_RES.some((re) => re.test(content))) {
    const first = (lines[0] ?? "").trim();
    const preview = first.length > ERROR_PREVIEW_MAX ? cutAtCodePoint(first, ERROR_PREVIEW_CUT) + ELLIPSIS : first;
    return { kind: "error", preview, content };
  }
  return null;
}
