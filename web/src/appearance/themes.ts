// The built-in themes and font presets. The colours here are the picker's swatches; a theme's
// real colours live in the style sheet under its `data-theme` id.

export interface ThemeOption {
  id: string;
  nameZh: string;
  nameEn: string;
  descZh: string;
  descEn: string;
  bg: string;
  card: string;
  accent: string;
  mode: "light" | "dark";
}

export const lightThemes: readonly ThemeOption[] = [
  {
    id: "apple-light",
    nameZh: "暖瓷白",
    nameEn: "Warm Porcelain",
    descZh: "柔和暖白纸感，极细发丝描边",
    descEn: "Warm porcelain with hairline borders",
    bg: "#F3F2EE",
    card: "#FFFFFF",
    accent: "#2563EB",
    mode: "light",
  },
  {
    id: "silver-mist",
    nameZh: "清露银霜",
    nameEn: "Silver Mist",
    descZh: "Apple 极简银灰，通透清冷",
    descEn: "Minimalist Apple silver frost",
    bg: "#F1F4F8",
    card: "#FFFFFF",
    accent: "#0071E3",
    mode: "light",
  },
  {
    id: "warm-paper",
    nameZh: "宣纸米白",
    nameEn: "Warm Paper",
    descZh: "护眼羊皮米色，配墨青强调",
    descEn: "Eye-friendly warm paper & teal",
    bg: "#F5F1E8",
    card: "#FFFDF8",
    accent: "#0F766E",
    mode: "light",
  },
  {
    id: "celadon-light",
    nameZh: "晨雾青瓷",
    nameEn: "Celadon Mist",
    descZh: "淡雅雨后青灰，沉静舒缓",
    descEn: "Serene morning celadon mist",
    bg: "#EDF3F1",
    card: "#FAFCFB",
    accent: "#0D9488",
    mode: "light",
  },
];

export const darkThemes: readonly ThemeOption[] = [
  {
    id: "graphite",
    nameZh: "石墨暖灰",
    nameEn: "Warm Graphite",
    descZh: "低对比度暖石墨，久看不累",
    descEn: "Soft warm graphite for long focus",
    bg: "#18181B",
    card: "#242429",
    accent: "#60A5FA",
    mode: "dark",
  },
  {
    id: "apple-dark",
    nameZh: "深空钛",
    nameEn: "Space Titanium",
    descZh: "深邃钛黑玻璃，纯粹高质感",
    descEn: "Deep titanium glass contrast",
    bg: "#0C0D10",
    card: "#18191F",
    accent: "#0A84FF",
    mode: "dark",
  },
  {
    id: "obsidian",
    nameZh: "极夜冰川",
    nameEn: "Glacier Night",
    descZh: "静谧深蓝夜幕，冰蓝微光",
    descEn: "Calm deep midnight & glacier blue",
    bg: "#13161C",
    card: "#1D222C",
    accent: "#38BDF8",
    mode: "dark",
  },
  {
    id: "forest",
    nameZh: "松烟墨绿",
    nameEn: "Pine Ink",
    descZh: "暗调松林墨绿，自然疗愈",
    descEn: "Muted deep forest & soft jade",
    bg: "#111918",
    card: "#192422",
    accent: "#2DD4BF",
    mode: "dark",
  },
];

export interface FontPreset {
  id: string;
  nameZh: string;
  nameEn: string;
  descZh: string;
  descEn: string;
  stack: string;
  displayStack: string;
}

// Each stack ends in families a Debian desktop ships (Noto CJK for Chinese, DejaVu for Latin)
// ahead of the generic family, so Chinese never falls back to boxes where the named families
// are missing.
const DEBIAN_SANS = "'Noto Sans CJK SC', 'DejaVu Sans'";
const DEBIAN_SERIF = "'Noto Serif CJK SC', 'DejaVu Serif'";
const DEBIAN_MONO = "'DejaVu Sans Mono', 'Noto Sans Mono CJK SC'";

export const fontPresets: readonly FontPreset[] = [
  {
    id: "apple",
    nameZh: "系统原生 · 双端适配",
    nameEn: "System Native",
    descZh: "macOS SF Pro 苹方 / Win Segoe UI 雅黑 UI",
    descEn: "SF Pro & PingFang / Segoe UI Variable & YaHei UI",
    stack: `-apple-system, BlinkMacSystemFont, 'SF Pro Text', 'Segoe UI Variable', 'Segoe UI', 'PingFang SC', 'Microsoft YaHei UI', 'Hiragino Sans GB', ${DEBIAN_SANS}, system-ui, sans-serif`,
    displayStack: `-apple-system, BlinkMacSystemFont, 'SF Pro Display', 'Segoe UI Variable Display', 'Segoe UI', 'PingFang SC', 'Microsoft YaHei UI', ${DEBIAN_SANS}, system-ui, sans-serif`,
  },
  {
    id: "modern",
    nameZh: "现代几何 · 极简",
    nameEn: "Modern Geometric",
    descZh: "Inter / 鸿蒙黑体 / 思源黑体",
    descEn: "Inter / HarmonyOS Sans / Noto Sans SC",
    stack: `'Inter', 'Instrument Sans', 'SF Pro Text', 'HarmonyOS Sans SC', 'MiSans', 'Noto Sans SC', 'Source Han Sans SC', 'PingFang SC', 'Microsoft YaHei UI', ${DEBIAN_SANS}, sans-serif`,
    displayStack: `'Inter', 'Instrument Sans', 'HarmonyOS Sans SC', 'Noto Sans SC', 'PingFang SC', 'Microsoft YaHei UI', ${DEBIAN_SANS}, sans-serif`,
  },
  {
    id: "humanist",
    nameZh: "温润人文 · 舒缓",
    nameEn: "Warm Humanist",
    descZh: "Avenir / 霞鹜文楷 / 冬青黑体",
    descEn: "Avenir Next / LXGW WenKai / Hiragino",
    stack: `'Avenir Next', 'Segoe UI Variable', 'LXGW WenKai', 'Hiragino Sans GB', 'HarmonyOS Sans SC', 'PingFang SC', 'Microsoft YaHei UI', ${DEBIAN_SANS}, sans-serif`,
    displayStack: `'Avenir Next', 'LXGW WenKai', 'Hiragino Sans GB', 'PingFang SC', 'Microsoft YaHei UI', ${DEBIAN_SANS}, sans-serif`,
  },
  {
    id: "serif",
    nameZh: "沉静衬线 · 书卷",
    nameEn: "Editorial Serif",
    descZh: "New York 宋体 / Georgia 思源宋体",
    descEn: "New York & Songti / Georgia & Source Han Serif",
    stack: `'New York', 'Iowan Old Style', Georgia, 'Songti SC', 'Source Han Serif SC', 'Noto Serif SC', 'STSong', 'Microsoft YaHei UI', ${DEBIAN_SERIF}, serif`,
    displayStack: `'New York', Georgia, 'Songti SC', 'Source Han Serif SC', 'Noto Serif SC', 'Microsoft YaHei UI', ${DEBIAN_SERIF}, serif`,
  },
  {
    id: "mono",
    nameZh: "极客等宽 · Mono",
    nameEn: "Developer Mono",
    descZh: "SF Mono / Cascadia Code / JetBrains",
    descEn: "SF Mono / Cascadia Code / JetBrains Mono",
    stack: `'SF Mono', 'Cascadia Code', 'JetBrains Mono', 'Fira Code', Consolas, ui-monospace, 'PingFang SC', 'Microsoft YaHei UI', ${DEBIAN_MONO}, monospace`,
    displayStack: `'SF Mono', 'Cascadia Code', 'JetBrains Mono', Consolas, ui-monospace, 'PingFang SC', 'Microsoft YaHei UI', ${DEBIAN_MONO}, monospace`,
  },
];

/** The families the custom-font picker probes for, in the order it lists them. */
export const fontCandidates: readonly string[] = [
  "PingFang SC",
  "Hiragino Sans GB",
  "SF Pro Text",
  "SF Pro Display",
  "SF Mono",
  "New York",
  "Songti SC",
  "Kaiti SC",
  "Heiti SC",
  "Avenir Next",
  "Helvetica Neue",
  "Menlo",
  "Segoe UI Variable",
  "Segoe UI",
  "Microsoft YaHei UI",
  "Microsoft YaHei",
  "Cascadia Code",
  "Cascadia Mono",
  "Consolas",
  "DengXian",
  "FangSong",
  "HarmonyOS Sans SC",
  "MiSans",
  "Noto Sans SC",
  "Noto Serif SC",
  "Source Han Sans SC",
  "Source Han Serif SC",
  "Sarasa Gothic SC",
  "LXGW WenKai",
  "Inter",
  "JetBrains Mono",
  "Fira Code",
  "Georgia",
];
