// Draws the share poster on a 2D canvas: background, header, badge, figures, the rhythm of the
// days, the highlights and the footer, in the mobile or the desktop layout.
import type { ShareCardData } from "../TrajectoryView/trajectoryFigures";
import { formatDuration } from "../TaskVisuals/formatDuration";
import { highlightRows, shareBadge, shareLayout, shareTheme, wrapCanvasText, type ShareTheme } from "./shareContent";
import { pick } from "../lib/localeText";

const SERIF =
  '"Songti SC", "STSong", "Noto Serif CJK SC", "Source Han Serif SC", "PMingLiU", Georgia, "Times New Roman", serif';
const SANS =
  '"PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", "Noto Sans CJK SC", -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif';
const MONO = '"SF Mono", ui-monospace, "JetBrains Mono", Menlo, Monaco, Consolas, monospace';

type Ctx = CanvasRenderingContext2D;

export interface PosterOptions {
  layoutId: string;
  themeId: string;
  privateMode: boolean;
}

function font(ctx: Ctx, weight: number, size: number, stack: string) {
  ctx.font = `${weight} ${size}px ${stack}`;
}

function text(ctx: Ctx, value: string, x: number, y: number, color: string, align: CanvasTextAlign = "left") {
  ctx.fillStyle = color;
  ctx.textAlign = align;
  ctx.fillText(value, x, y);
}

/** The text cut to one line of `maxWidth`. */
function oneLine(ctx: Ctx, value: string, maxWidth: number): string {
  return wrapCanvasText(ctx, value.replace(/\n/g, " "), maxWidth, 1)[0] ?? "";
}

function roundRect(ctx: Ctx, x: number, y: number, w: number, h: number, r: number) {
  const radius = Math.max(0, Math.min(r, w / 2, h / 2));
  ctx.beginPath();
  ctx.moveTo(x + radius, y);
  ctx.arcTo(x + w, y, x + w, y + h, radius);
  ctx.arcTo(x + w, y + h, x, y + h, radius);
  ctx.arcTo(x, y + h, x, y, radius);
  ctx.arcTo(x, y, x + w, y, radius);
  ctx.closePath();
}

function box(
  ctx: Ctx,
  x: number,
  y: number,
  w: number,
  h: number,
  r: number,
  fill: string,
  stroke: string,
  line: number,
) {
  roundRect(ctx, x, y, w, h, r);
  ctx.fillStyle = fill;
  ctx.fill();
  ctx.strokeStyle = stroke;
  ctx.lineWidth = line;
  ctx.stroke();
}

function hairline(ctx: Ctx, theme: ShareTheme, x1: number, y1: number, x2: number, y2: number) {
  ctx.strokeStyle = theme.hairline;
  ctx.lineWidth = 1;
  ctx.beginPath();
  ctx.moveTo(x1, y1);
  ctx.lineTo(x2, y2);
  ctx.stroke();
}

function disc(ctx: Ctx, x: number, y: number, r: number) {
  ctx.beginPath();
  ctx.arc(x, y, Math.max(0, r), 0, Math.PI * 2);
}

/** The same colour fully transparent, so that a glow fades without turning grey on the way. */
export function clearOf(color: string): string {
  const rgba = /^rgba?\(([^,]+),([^,]+),([^,)]+)/.exec(color.replace(/\s/g, ""));
  if (rgba) return `rgba(${rgba[1]}, ${rgba[2]}, ${rgba[3]}, 0)`;
  const hex = /^#([0-9a-f]{6})$/i.exec(color);
  if (!hex) return "rgba(0, 0, 0, 0)";
  const n = Number.parseInt(hex[1], 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, 0)`;
}

function drawBackground(ctx: Ctx, theme: ShareTheme, W: number, H: number) {
  const gradient = ctx.createLinearGradient(0, 0, W, H);
  gradient.addColorStop(0, theme.bgTop);
  gradient.addColorStop(0.55, theme.bgMid);
  gradient.addColorStop(1, theme.bgBottom);
  ctx.fillStyle = gradient;
  ctx.fillRect(0, 0, W, H);
  const big = Math.max(W, H);
  const glows: [string, number, number, number, number][] = [
    [theme.glowA, 0.84, 0.16, 24, 0.44],
    [theme.glowB, 0.14, 0.86, 20, 0.42],
    [theme.glowC, 0.52, 0.52, 10, 0.48],
  ];
  for (const [color, fx, fy, inner, outer] of glows) {
    const glow = ctx.createRadialGradient(fx * W, fy * H, inner, fx * W, fy * H, outer * big);
    glow.addColorStop(0, color);
    glow.addColorStop(1, clearOf(color));
    ctx.fillStyle = glow;
    ctx.fillRect(0, 0, W, H);
  }
  const m = Math.min(W, H);
  ctx.strokeStyle = theme.accent;
  ctx.lineWidth = 1.25;
  for (let g = 0; g < 5; g += 1) {
    ctx.globalAlpha = Math.max(0, (theme.isDark ? 0.12 : 0.095) - 0.015 * g);
    disc(ctx, 0.94 * W, 0.08 * H, 0.15 * m + g * 0.085 * m);
    ctx.stroke();
  }
  ctx.globalAlpha = 1;
}

/** The water mark: a drop standing on two ripples, centred on (x, y). */
function drawWaterMark(ctx: Ctx, theme: ShareTheme, x: number, y: number, size: number, withDisc: boolean) {
  const s = size / 2;
  if (withDisc) {
    ctx.globalAlpha = 0.12;
    ctx.fillStyle = theme.accent;
    disc(ctx, x, y, s);
    ctx.fill();
  }
  ctx.lineWidth = 1.4;
  ctx.strokeStyle = theme.accent;
  for (const [scale, alpha] of [
    [0.78, 0.36],
    [0.46, 0.68],
  ] as const) {
    ctx.globalAlpha = alpha;
    ctx.beginPath();
    ctx.ellipse(x, y + s * 0.52, s * scale, s * scale * 0.28, 0, 0, Math.PI * 2);
    ctx.stroke();
  }
  const drop = ctx.createLinearGradient(x, y - s * 0.8, x, y + s * 0.4);
  drop.addColorStop(0, theme.emerald);
  drop.addColorStop(1, theme.accent);
  ctx.globalAlpha = 0.92;
  ctx.fillStyle = drop;
  ctx.beginPath();
  ctx.moveTo(x, y - s * 0.8);
  ctx.bezierCurveTo(x + s * 0.42, y - s * 0.28, x + s * 0.4, y + s * 0.36, x, y + s * 0.38);
  ctx.bezierCurveTo(x - s * 0.4, y + s * 0.36, x - s * 0.42, y - s * 0.28, x, y - s * 0.8);
  ctx.fill();
  ctx.globalAlpha = 0.7;
  ctx.fillStyle = "#FFFFFF";
  ctx.beginPath();
  ctx.ellipse(x - s * 0.12, y - s * 0.1, s * 0.07, s * 0.14, -0.4, 0, Math.PI * 2);
  ctx.fill();
  ctx.globalAlpha = 1;
}

/** The sprout: a stem with two leaves, centred on (x, y). */
function drawSprout(ctx: Ctx, theme: ShareTheme, x: number, y: number, size: number) {
  ctx.strokeStyle = theme.emerald;
  ctx.fillStyle = theme.emerald;
  ctx.lineWidth = Math.max(1.2, size * 0.14);
  ctx.lineCap = "round";
  ctx.beginPath();
  ctx.moveTo(x, y + size * 0.6);
  ctx.lineTo(x, y - size * 0.1);
  ctx.stroke();
  for (const side of [-1, 1]) {
    ctx.beginPath();
    ctx.ellipse(x + side * size * 0.34, y - size * 0.22, size * 0.36, size * 0.18, side * -0.6, 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.lineCap = "butt";
}

function drawOrb(ctx: Ctx, theme: ShareTheme, x: number, y: number, s: number, intensity: number, isToday: boolean) {
  const color = isToday ? theme.emerald : theme.accent;
  if (intensity === 0 && !isToday) {
    ctx.fillStyle = theme.orbEmpty;
    disc(ctx, x, y, 0.32 * s);
    ctx.fill();
    ctx.strokeStyle = theme.orbEmpty;
    ctx.lineWidth = 1.1;
    disc(ctx, x, y, 0.52 * s);
    ctx.stroke();
    return;
  }
  const c = Math.max(isToday ? 0.75 : 0.28, intensity);
  const d = s * (0.6 + 0.4 * c);
  const glow = ctx.createRadialGradient(x, y, 0, x, y, 1.12 * d);
  glow.addColorStop(0, color);
  glow.addColorStop(1, clearOf(color));
  ctx.globalAlpha = isToday ? 0.24 : 0.1 + 0.12 * c;
  ctx.fillStyle = glow;
  disc(ctx, x, y, 1.12 * d);
  ctx.fill();
  [1, 0.72, 0.45].forEach((scale, b) => {
    ctx.globalAlpha = isToday ? 0.14 + 0.12 * b : 0.08 + b * (0.07 + 0.06 * c);
    ctx.fillStyle = color;
    disc(ctx, x, y, d * scale);
    ctx.fill();
    ctx.globalAlpha = isToday ? 0.42 - 0.06 * b : 0.24 + 0.14 * c;
    ctx.strokeStyle = color;
    ctx.lineWidth = isToday ? 1.5 : 1.05;
    ctx.stroke();
  });
  const core = Math.max(6, d * (isToday ? 0.28 : 0.22));
  ctx.globalAlpha = isToday ? 0.96 : 0.48 + 0.42 * c;
  ctx.fillStyle = color;
  disc(ctx, x, y, core);
  ctx.fill();
  if (isToday) {
    ctx.globalAlpha = 0.88;
    ctx.strokeStyle = theme.isDark ? "#ECF8F6" : "#FFFFFF";
    ctx.lineWidth = 2;
    disc(ctx, x, y, core + 2.5);
    ctx.stroke();
  }
  ctx.globalAlpha = 1;
}

function drawHeader(ctx: Ctx, theme: ShareTheme, data: ShareCardData, W: number, x0: number, y0: number): number {
  drawWaterMark(ctx, theme, x0 + 20, y0 + 18, 38, false);
  const date = data.logicalToday.replace(/-/g, ".");
  font(ctx, 500, 15.5, MONO);
  const pillText = pick(data.locale, `近 ${data.rangeDays} 天 · ${date}`, `Last ${data.rangeDays}d · ${date}`);
  const pillW = ctx.measureText(pillText).width + 32;
  const pillX = W - x0 - pillW;
  box(ctx, pillX, y0 + 1, pillW, 36, 18, theme.cardBg, theme.accentBorder, 1.1);
  ctx.textBaseline = "middle";
  text(ctx, pillText, pillX + pillW / 2, y0 + 19, theme.textSecondary, "center");
  font(ctx, 500, 19, SANS);
  const title = pick(data.locale, "青屿回声  ·  ISLET ECHO", "ISLET ECHO  ·  青屿回声");
  text(ctx, oneLine(ctx, title, Math.max(120, pillX - (x0 + 52) - 18)), x0 + 52, y0 + 19, theme.textSecondary);
  ctx.textBaseline = "top";
  hairline(ctx, theme, x0, y0 + 54, W - x0, y0 + 54);
  return y0 + 54;
}

interface BadgeBlock {
  x0: number;
  y0: number;
  w: number;
  Hp: number;
  Np: number;
  Hl: number;
  Nl: number;
}

function drawBadgeBlock(ctx: Ctx, theme: ShareTheme, data: ShareCardData, b: BadgeBlock): number {
  const badge = shareBadge(data);
  font(ctx, 600, 16, SANS);
  const label = `✦  ${badge.badge}`;
  box(ctx, b.x0, b.y0, ctx.measureText(label).width + 30, 34, 17, theme.accentSoft, theme.accentBorder, 1.1);
  ctx.textBaseline = "middle";
  text(ctx, label, b.x0 + 15, b.y0 + 17, theme.accent);
  ctx.textBaseline = "top";
  font(ctx, 700, b.Hp, SERIF);
  const headStep = Math.round(1.38 * b.Hp);
  const headLines = wrapCanvasText(ctx, badge.headline, b.w, b.Hl);
  let y = b.y0 + 56;
  for (const line of headLines) {
    text(ctx, line, b.x0, y, theme.textPrimary);
    y += headStep;
  }
  y += 14;
  font(ctx, 400, b.Np, SANS);
  const noteStep = Math.round(1.56 * b.Np);
  for (const line of wrapCanvasText(ctx, badge.note, b.w, b.Nl)) {
    text(ctx, line, b.x0, y, theme.textSecondary);
    y += noteStep;
  }
  return y;
}

function drawFigures(
  ctx: Ctx,
  theme: ShareTheme,
  data: ShareCardData,
  x0: number,
  y0: number,
  w: number,
  V: number,
): number {
  const time = formatDuration(data.totalFocusedSec);
  const columns = [
    {
      label: pick(data.locale, "累计专注", "Focused"),
      value: time,
      sub: data.peakWindowLabel
        ? pick(data.locale, `黄金时段 · ${data.peakWindowLabel}`, `Peak · ${data.peakWindowLabel}`)
        : pick(data.locale, "每一分钟都算数", "Every minute counts"),
      color: theme.accent,
    },
    {
      label: pick(data.locale, "点亮嫩芽", "Completed"),
      value: pick(data.locale, `${data.totalCompleted} 项`, String(data.totalCompleted)),
      sub:
        data.highPriorityDone > 0
          ? pick(data.locale, `含 ${data.highPriorityDone} 项关键事`, `${data.highPriorityDone} key milestones`)
          : pick(data.locale, `含 ${data.totalSubtasksDone} 个子步骤`, `${data.totalSubtasksDone} steps done`),
      color: theme.emerald,
    },
    {
      label: pick(data.locale, "青屿节律", "Rhythm"),
      value:
        data.streakDays >= 2
          ? pick(data.locale, `连 ${data.streakDays} 天`, `${data.streakDays}d flow`)
          : pick(data.locale, `${data.activeDays} 天`, `${data.activeDays}d`),
      sub: pick(data.locale, `近 ${data.rangeDays} 天有推进`, `Active in ${data.rangeDays}d`),
      color: theme.amber,
    },
  ];
  const height = Math.max(108, 54 + Math.round(1.24 * V));
  const colW = w / 3;
  columns.forEach((column, g) => {
    const left = x0 + g * colW + (g > 0 ? 22 : 0);
    const allowed = Math.max(80, colW - (g === 0 ? 18 : 32));
    if (g > 0) hairline(ctx, theme, x0 + g * colW, y0, x0 + g * colW, y0 + height - 8);
    font(ctx, 500, 15.5, SANS);
    text(ctx, oneLine(ctx, column.label, allowed), left, y0 + 2, theme.textMuted);
    let size = V;
    font(ctx, 700, size, SERIF);
    while (size > 24 && ctx.measureText(column.value).width > allowed) {
      size -= 2;
      font(ctx, 700, size, SERIF);
    }
    text(ctx, column.value, left, y0 + 28, column.color);
    font(ctx, 400, 14.5, SANS);
    text(ctx, oneLine(ctx, column.sub, allowed), left, y0 + 30 + Math.round(1.24 * V), theme.textSecondary);
  });
  return y0 + height;
}

function drawRhythm(ctx: Ctx, theme: ShareTheme, data: ShareCardData, x0: number, y0: number, w: number, h: number) {
  box(ctx, x0, y0, w, h, 24, theme.cardBg, theme.cardBorder, 1.25);
  font(ctx, 600, 19, SANS);
  const title = pick(data.locale, "专注节律涟漪", "Focus Ripple Rhythm");
  text(ctx, title, x0 + 30, y0 + 24, theme.textPrimary);
  const titleW = ctx.measureText(title).width;
  font(ctx, 400, 14.5, SANS);
  const hint = pick(data.locale, "不数断签，只记录每一次向前泛起的涟漪", "Every calm ripple forward counts");
  text(ctx, oneLine(ctx, hint, Math.max(120, w - 60 - titleW - 20)), x0 + w - 30, y0 + 27, theme.textMuted, "right");
  if (data.rangeDays === 7 || data.buckets.length <= 7) {
    const colW = (w - 60) / 7;
    const axisY = y0 + Math.round(0.56 * h);
    ctx.save();
    ctx.setLineDash([4, 5]);
    ctx.strokeStyle = theme.rippleAxis;
    ctx.lineWidth = 1.2;
    ctx.beginPath();
    ctx.moveTo(x0 + 30 + 12, axisY);
    ctx.lineTo(x0 + w - 30 - 12, axisY);
    ctx.stroke();
    ctx.restore();
    const s = Math.min(40, Math.round(0.36 * colW));
    data.buckets.forEach((bucket, i) => {
      const cx = x0 + 30 + colW * (i + 0.5);
      const isToday = bucket.dateStr === data.logicalToday;
      drawOrb(ctx, theme, cx, axisY, s, bucket.intensity, isToday);
      const label = isToday
        ? pick(data.locale, "今日", "Now")
        : pick(data.locale, `周${bucket.weekdayLabel}`, bucket.weekdayLabel);
      font(ctx, isToday ? 600 : 500, 14.5, SANS);
      text(ctx, label, cx, axisY + s + 14, isToday ? theme.emerald : theme.textMuted, "center");
    });
    return;
  }
  const cellW = (w - 60 - 90) / 10;
  const cellH = Math.min(34, Math.floor((h - 88 - 20) / 3));
  const top = y0 + 66 + Math.max(0, Math.floor((h - 88 - (3 * cellH + 20)) / 2));
  data.buckets.slice(-30).forEach((bucket, i) => {
    const x = x0 + 30 + (i % 10) * (cellW + 10);
    const y = top + Math.floor(i / 10) * (cellH + 10);
    const isToday = bucket.dateStr === data.logicalToday;
    roundRect(ctx, x, y, cellW, cellH, 9);
    if (bucket.intensity === 0) {
      ctx.fillStyle = theme.orbEmpty;
    } else {
      ctx.fillStyle = isToday ? theme.emerald : theme.accent;
      ctx.globalAlpha = isToday ? 1 : 0.24 + 0.72 * bucket.intensity;
    }
    ctx.fill();
    ctx.globalAlpha = 1;
    if (isToday) {
      ctx.globalAlpha = 0.9;
      ctx.strokeStyle = theme.emerald;
      ctx.lineWidth = 1.6;
      ctx.stroke();
      ctx.globalAlpha = 1;
    }
  });
}

function drawHighlights(
  ctx: Ctx,
  theme: ShareTheme,
  data: ShareCardData,
  priv: boolean,
  x0: number,
  y0: number,
  w: number,
  h: number,
) {
  font(ctx, 700, 20, SERIF);
  const heading = priv
    ? pick(data.locale, "专注留白 · 隐私模式", "Focus Sanctuary · Private Mode")
    : pick(data.locale, "高光时刻", "Highlight Moments");
  text(ctx, heading, x0, y0, theme.textPrimary);
  const top = y0 + 36;
  if (priv || data.highlights.length === 0) {
    const boxH = Math.max(106, Math.min(148, h - 42));
    box(ctx, x0, top, w, boxH, 18, theme.cardBg, theme.cardBorder, 1.1);
    font(ctx, 500, 17.5, SANS);
    const message = priv
      ? pick(
          data.locale,
          "已隐去具体工作事项标题，仅分享这段安静向前的节律",
          "Specific task titles are hidden — sharing only the calm rhythm",
        )
      : pick(data.locale, "完成事项后，你的高光轨迹会在这里温柔沉淀", "Completed milestones will gently gather here");
    const lines = wrapCanvasText(ctx, message, w - 52, 2);
    let y = top + Math.max(22, Math.floor((boxH - 28 * lines.length - 28) / 2));
    for (const line of lines) {
      text(ctx, line, x0 + 26, y, theme.textSecondary);
      y += 28;
    }
    const parts: string[] = [];
    if (data.peakWindowLabel) {
      parts.push(
        pick(
          data.locale,
          `黄金心流：${data.peakWindowLabel} (${data.peakWindowRange})`,
          `Golden hour: ${data.peakWindowLabel} (${data.peakWindowRange})`,
        ),
      );
    }
    if (data.totalSubtasksDone > 0) {
      parts.push(
        pick(data.locale, `推进 ${data.totalSubtasksDone} 个子步骤`, `${data.totalSubtasksDone} subtasks done`),
      );
    }
    font(ctx, 400, 14.5, SANS);
    const muted =
      parts.length > 0
        ? parts.join("  ·  ")
        : pick(data.locale, "不追赶完美，只记录每一次真实推进", "Steady progress over perfection");
    text(ctx, oneLine(ctx, muted, w - 52), x0 + 26, y + 6, theme.textMuted);
    return;
  }
  const rows = highlightRows(h);
  const rowH = Math.min(52, Math.floor((h - 42) / rows));
  data.highlights.slice(0, rows).forEach((highlight, i) => {
    const y = top + i * rowH;
    if (i > 0) hairline(ctx, theme, x0, y, x0 + w, y);
    const mid = y + rowH / 2;
    drawSprout(ctx, theme, x0 + 12, mid, 11.5);
    ctx.textBaseline = "middle";
    font(ctx, 500, 14.5, MONO);
    const right =
      highlight.focusedSec >= 60
        ? `${formatDuration(highlight.focusedSec)} · ${highlight.dateLabel}`
        : highlight.dateLabel;
    text(ctx, right, x0 + w, mid, theme.textMuted, "right");
    const rightW = ctx.measureText(right).width;
    font(ctx, 500, 17.5, SANS);
    text(ctx, oneLine(ctx, highlight.title, Math.max(120, w - 36 - rightW - 22)), x0 + 34, mid, theme.textPrimary);
    ctx.textBaseline = "top";
  });
}

function drawFooter(ctx: Ctx, theme: ShareTheme, data: ShareCardData, W: number, x0: number, y0: number) {
  hairline(ctx, theme, x0, y0, W - x0, y0);
  drawWaterMark(ctx, theme, x0 + 20, y0 + 46, 34, true);
  font(ctx, 600, 18, SANS);
  text(ctx, "青屿待办 · Velloran", x0 + 54, y0 + 23, theme.textPrimary);
  font(ctx, 400, 14.5, SANS);
  const tagline = pick(
    data.locale,
    "把今日浮在手边，让专注泛起青屿",
    "Keep today gently afloat — calm desktop focus companion",
  );
  text(ctx, tagline, x0 + 54, y0 + 49, theme.textMuted);
}

/** Paints the whole poster onto a context of the layout's size. */
export function drawShareCard(ctx: Ctx, data: ShareCardData, options: PosterOptions) {
  const layout = shareLayout(options.layoutId);
  const theme = shareTheme(options.themeId);
  const W = layout.width;
  const H = layout.height;
  ctx.textBaseline = "top";
  drawBackground(ctx, theme, W, H);
  const thirty = data.rangeDays !== 7;
  if (layout.id === "mobile") {
    drawHeader(ctx, theme, data, W, 60, 44);
    const badgeEnd = drawBadgeBlock(ctx, theme, data, { x0: 60, y0: 132, w: 780, Hp: 44, Np: 19.5, Hl: 2, Nl: 3 });
    const line = badgeEnd + 26;
    hairline(ctx, theme, 60, line, 840, line);
    const figuresEnd = drawFigures(ctx, theme, data, 60, line + 24, 780, 40);
    const rhythmTop = figuresEnd + 26;
    const rhythmH = thirty ? 226 : 216;
    drawRhythm(ctx, theme, data, 60, rhythmTop, 780, rhythmH);
    const highTop = rhythmTop + rhythmH + 34;
    drawHighlights(ctx, theme, data, options.privateMode, 60, highTop, 780, Math.max(104, 1092 - highTop - 16));
    drawFooter(ctx, theme, data, W, 60, 1092);
  } else {
    drawHeader(ctx, theme, data, W, 72, 42);
    const badgeEnd = drawBadgeBlock(ctx, theme, data, { x0: 72, y0: 176, w: 655, Hp: 46, Np: 20, Hl: 3, Nl: 4 });
    const line = Math.min(598, Math.max(badgeEnd + 62, 450));
    hairline(ctx, theme, 72, line, 727, line);
    drawFigures(ctx, theme, data, 72, line + 32, 655, 38);
    hairline(ctx, theme, 759, 146, 759, 760);
    const rhythmH = thirty ? 244 : 236;
    drawRhythm(ctx, theme, data, 791, 140, 737, rhythmH);
    drawHighlights(
      ctx,
      theme,
      data,
      options.privateMode,
      791,
      140 + rhythmH + 34,
      737,
      Math.max(170, 626 - rhythmH - 34),
    );
    drawFooter(ctx, theme, data, W, 72, 794);
  }
}

function context2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
  try {
    // Read back whole to be encoded: kept in memory rather than on the GPU, whose read-back
    // waits for the compositor.
    return canvas.getContext("2d", { willReadFrequently: true });
  } catch {
    return null;
  }
}

/**
 * A canvas with the poster on it; blank when there is no 2D context. At `scale` 1 (the saved
 * image) it has the layout's size; the preview asks for less, the same poster drawn smaller.
 */
export function renderShareCanvas(data: ShareCardData, options: PosterOptions, scale = 1): HTMLCanvasElement {
  const layout = shareLayout(options.layoutId);
  const canvas = document.createElement("canvas");
  canvas.width = Math.round(layout.width * scale);
  canvas.height = Math.round(layout.height * scale);
  const ctx = context2d(canvas);
  if (ctx) {
    if (scale !== 1) ctx.scale(scale, scale);
    drawShareCard(ctx, data, options);
  }
  return canvas;
}

// Every face the poster writes in, with a sample of Latin, digits and Chinese: the first text
// drawn in a face makes the web view find and load its font files, which takes a while for the
// large Chinese fonts.
const POSTER_FACES = [
  `700 20px ${SERIF}`,
  `400 14px ${SANS}`,
  `500 14px ${SANS}`,
  `600 14px ${SANS}`,
  `500 14px ${MONO}`,
];
const FACE_SAMPLE = "Aa 0·9 青屿回声 专注";

/** Measures a sample in each of the poster's faces, so that its first drawing finds them loaded. */
export function warmPosterFonts(): void {
  const ctx = context2d(document.createElement("canvas"));
  if (!ctx) return;
  for (const face of POSTER_FACES) {
    ctx.font = face;
    ctx.measureText(FACE_SAMPLE);
  }
}

export function canvasToPng(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => {
    try {
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error("Failed to encode PNG"))), "image/png", 1);
    } catch {
      reject(new Error("Failed to encode PNG"));
    }
  });
}
