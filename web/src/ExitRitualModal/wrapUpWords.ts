import { pick } from "../lib/localeText";
// The wrap-up's calm words: chosen by the hour and the day's numbers.

export type WrapUpPhase = "night" | "evening" | "day";

export function wrapUpPhase(hour: number): WrapUpPhase {
  if (hour >= 21 || hour < 5) return "night";
  if (hour >= 17) return "evening";
  return "day";
}

export interface WrapUpWords {
  phase: WrapUpPhase;
  headline: string;
  whisper: string;
  reassurance: string;
  quitLabel: string;
}

export function wrapUpWords(
  hour: number,
  completedCount: number,
  pendingCount: number,
  todayFocusedSec: number,
  locale: string,
): WrapUpWords {
  const phase = wrapUpPhase(hour);
  const headline = {
    night: pick(locale, "夜深了，今天就到这里吧", "Late evening — time to rest"),
    evening: pick(locale, "辛苦了，今日已可安心收工", "Great work today, ready to wrap up?"),
    day: pick(locale, "暂别片刻，青屿待办为你守好进度", "Stepping away for a calm break?"),
  }[phase];

  let whisper: string;
  if (pendingCount === 0 && completedCount >= 1) {
    whisper = pick(
      locale,
      "今日事项已全部清空，你比想象中更从容笃定。",
      "Every task on today’s list is complete. You showed up with quiet steadiness.",
    );
  } else if (completedCount >= 1 || todayFocusedSec >= 60) {
    whisper = pick(
      locale,
      "哪怕只是推进了一小步，水面也已泛起向前的涟漪。",
      "Every focused minute leaves a gentle ripple forward. Give yourself credit for today.",
    );
  } else {
    whisper = pick(
      locale,
      "今天允许自己慢一点，留白也是生活节奏的一部分。",
      "Slow days count too. Leaving white space is part of a healthy rhythm.",
    );
  }

  let reassurance: string;
  if (pendingCount > 0) {
    reassurance = pick(
      locale,
      `剩余 ${pendingCount} 项待办已为你妥善保留，明天见。`,
      `${pendingCount} remaining ${pendingCount === 1 ? "task is" : "tasks are"} safely saved for when you return.`,
    );
  } else {
    reassurance = pick(
      locale,
      "所有记录均已安稳保存在本地，下一次专注再会。",
      "Everything is safely saved locally. See you next time.",
    );
  }

  const quitLabel =
    phase === "night"
      ? pick(locale, "晚安，安心退出", "Good Night & Quit")
      : pick(locale, "安心收工", "Wrap Up & Quit");
  return { phase, headline, whisper, reassurance, quitLabel };
}
