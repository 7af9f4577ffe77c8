// Texts that come from outside (an agent's title, a source window's name) clipped where a page
// shows them in a notice or a tooltip: a notice never grows past a few lines, and a native
// tooltip never spans the screen, whatever length the text has.

/** Characters a notice shows of an outside text. */
export const NOTICE_CHARS = 160;
/** Characters a tooltip shows of an outside text. */
export const TOOLTIP_CHARS = 120;

const segmenter =
  typeof Intl !== "undefined" && "Segmenter" in Intl
    ? new Intl.Segmenter(undefined, { granularity: "grapheme" })
    : null;

/**
 * The text when it has at most `max` characters (user-perceived characters: a letter with its
 * combining marks counts once), else its first `max - 1` followed by "…". A character's marks
 * are never cut apart from it, and a run of marks counts as the one character it sits on.
 */
export function clipText(text: string, max: number): string {
  if (text.length <= max) return text;
  const characters: Iterable<{ segment: string }> = segmenter
    ? segmenter.segment(text)
    : Array.from(text, (segment) => ({ segment }));
  let count = 0;
  let end = 0;
  let cut = 0;
  for (const { segment } of characters) {
    count += 1;
    if (count > max) return `${text.slice(0, cut)}…`;
    if (count === max) cut = end;
    end += segment.length;
  }
  return text;
}
