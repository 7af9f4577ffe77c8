import { pick } from "../lib/localeText";
// The pet's mood, its lines in both languages and the time of day it decorates itself for.

export type PetMood = "idle" | "focusing" | "celebrating" | "reminder" | "sleepy" | "petted";
export type PetVariant = "dewdrop" | "cat" | "otter";
export type PetTimePhase = "morning" | "day" | "noon" | "afternoon" | "evening" | "night";
export type PetFocusMilestone = "deep90" | "flow45" | "none";

type Lines = Record<PetMood, { zh: string[]; en: string[] }>;

const LINES: Record<PetVariant, Lines> = {
  dewdrop: {
    idle: {
      zh: ["水面平静，随时出发", "慢慢来，我在这儿陪你"],
      en: ["Calm waters, ready when you are", "Taking it gently, right beside you"],
    },
    focusing: {
      zh: ["静心推进中，稳稳的", "涟漪轻轻，守住这一件事"],
      en: ["Steady flow, one thing at a time", "Quiet ripples, deep focus"],
    },
    celebrating: {
      zh: ["太棒啦，又点亮一颗嫩芽！", "完成得漂亮，轻轻鼓掌"],
      en: ["Another sprout lit! Nicely done", "Clean finish, gentle applause"],
    },
    reminder: {
      zh: ["起身喝口水，伸个懒腰吧", "眼睛歇一下，回来更清醒"],
      en: ["Time for a sip of water & stretch", "Rest your eyes for a moment"],
    },
    sleepy: {
      zh: ["夜深了，早点收工休息哦", "打个哈欠…记得照顾好自己"],
      en: ["Getting late—remember to wrap up", "Yawn... take care of yourself"],
    },
    petted: {
      zh: ["嘿嘿，被摸头能量 +1", "轻拍青屿，好运荡开来～", "继续加油，你做得很好"],
      en: ["Headpat received, +1 calm energy", "Gentle ripples, good momentum!"],
    },
  },
  cat: {
    idle: {
      zh: ["喵～今天想先做哪一件？", "伸个懒腰，随时开工"],
      en: ["Meow~ What shall we tackle first?", "Stretching paws, ready to roll"],
    },
    focusing: {
      zh: ["戴好耳机，陪你一起专注", "嘘，我在旁边安静守着你"],
      en: ["Headphones on, focusing with you", "Quietly keeping watch beside you"],
    },
    celebrating: {
      zh: ["喵呜！完美收下一项！", "击掌！离收工又近一步"],
      en: ["Purr-fect! Another task done!", "High paw! One step closer"],
    },
    reminder: {
      zh: ["喵！该喝水放松一下啦", "别盯太久屏幕，眨眨眼～"],
      en: ["Meow! Hydrate & look away a bit", "Quick stretch break?"],
    },
    sleepy: {
      zh: ["呼噜呼噜…该准备收工啦", "困困的，明天再继续吧"],
      en: ["Purrr... almost time to wrap up", "Sleepy paws, rest well tonight"],
    },
    petted: {
      zh: ["呼噜呼噜～最喜欢被撸啦", "蹭蹭你，专注力满格！", "喵～给你递上今日好运"],
      en: ["Purring happily~ focus boosted!", "Nuzzle! You are doing great"],
    },
  },
  otter: {
    idle: {
      zh: ["阿獭待命中，捧好小贝壳", "今天也按自己的节奏来"],
      en: ["Otter ready, holding lucky shell", "Steady pace, zero rush"],
    },
    focusing: {
      zh: ["全神贯注模式 ON！", "稳住节奏，一块块拿下"],
      en: ["Focus mode ON!", "Locked in, crushing it step by step"],
    },
    celebrating: {
      zh: ["耶！任务通关 +1！", "漂亮操作，阿獭点赞！"],
      en: ["Quest cleared +1!", "Nice move! Otter approves"],
    },
    reminder: {
      zh: ["咕嘟咕嘟，补水时间到！", "站起来晃两下再继续吧"],
      en: ["Hydration check! Grab some water", "Quick stretch checkpoint!"],
    },
    sleepy: {
      zh: ["电量偏低…建议早点休息", "夜深啦，存档准备收工"],
      en: ["Low battery... time to save & rest", "Late night—wrap up soon"],
    },
    petted: {
      zh: ["+1 心情值！继续冲鸭", "阿獭开心得原地蹦两下", "被投喂鼓励，元气满满！"],
      en: ["+1 Morale! Let us keep going", "Happy otter hop!"],
    },
  },
};

const PHASE_LINES: Partial<Record<PetTimePhase, { zh: string; en: string }>> = {
  morning: { zh: "早安日光！伸个懒腰轻盈开跑", en: "Morning sunbeam! Stretch & start light" },
  noon: { zh: "午间小憩喝口热茶，慢慢来", en: "Midday tea break—pace gently" },
  afternoon: { zh: "午后咖啡节奏，稳步推进中", en: "Afternoon coffee rhythm, steady flow" },
  evening: { zh: "落日温柔，注意护眼别太累", en: "Warm sunset glow—go easy on your eyes" },
  night: { zh: "月牙挂起啦，早点收工休息哦", en: "Moonlit hours—remember to wrap up" },
};

const MILESTONE_LINES = {
  deep90: { zh: "已深度专注 90 分钟+！超稳，记得喝口水", en: "90m+ deep flow! Hydrate & stretch soon" },
  flow45: { zh: "专注已满 45 分钟，状态正好～", en: "45m+ steady focus! Keeping great pace" },
};

export function normalizePetVariant(variant: string | null | undefined): PetVariant {
  return variant === "cat" || variant === "otter" ? variant : "dewdrop";
}

export function petTimePhase(date: Date = new Date()): PetTimePhase {
  const hour = date.getHours();
  if (hour >= 6 && hour < 9) return "morning";
  if (hour >= 9 && hour < 12) return "day";
  if (hour >= 12 && hour < 14) return "noon";
  if (hour >= 14 && hour < 18) return "afternoon";
  if (hour >= 18 && hour < 22) return "evening";
  return "night";
}

export function petFocusMilestone(focusedSec = 0): PetFocusMilestone {
  if (focusedSec >= 5400) return "deep90";
  if (focusedSec >= 2700) return "flow45";
  return "none";
}

export interface PetMoodInput {
  isFocusing: boolean;
  isCelebrating?: boolean;
  hasReminder?: boolean;
  allDoneToday?: boolean;
  now?: Date;
}

export function petMood({
  isFocusing,
  isCelebrating = false,
  hasReminder = false,
  allDoneToday = false,
  now = new Date(),
}: PetMoodInput): PetMood {
  if (isCelebrating) return "celebrating";
  if (hasReminder) return "reminder";
  if (isFocusing) return "focusing";
  const hour = now.getHours();
  if (hour >= 22 || hour < 6) return "sleepy";
  if (allDoneToday) return "celebrating";
  return "idle";
}

export function petLine(
  variant: string,
  mood: PetMood,
  locale: string,
  counter = 0,
  context: { timePhase?: PetTimePhase; milestone?: PetFocusMilestone } = {},
): string {
  const zh = locale === "zh-CN";
  const { timePhase, milestone } = context;
  if (mood === "focusing" && (milestone === "deep90" || milestone === "flow45")) {
    const line = MILESTONE_LINES[milestone];
    return pick(locale, line.zh, line.en);
  }
  const turn = Math.abs(Math.trunc(counter));
  const phaseLine = timePhase ? PHASE_LINES[timePhase] : undefined;
  if (phaseLine && (mood === "idle" || mood === "sleepy") && turn % 2 === 0)
    return pick(locale, phaseLine.zh, phaseLine.en);
  const lines = LINES[normalizePetVariant(variant)][mood];
  const list = zh ? lines.zh : lines.en;
  return list[turn % list.length];
}

/** The animation class of a mood; none while the pet is paused. */
export function petAnimationClass(mood: PetMood, phase: PetTimePhase, paused: boolean): string | null {
  if (paused) return null;
  switch (mood) {
    case "focusing":
      return "ov-pet-focus";
    case "celebrating":
      return "ov-pet-hop";
    case "reminder":
      return "ov-pet-wiggle";
    case "sleepy":
      return "ov-pet-sleep";
    case "petted":
      return "ov-pet-petted";
    default:
      return phase === "morning" ? "ov-pet-morning-stretch" : "ov-pet-float";
  }
}
