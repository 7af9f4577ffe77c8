// Appearance preferences, themes and fonts.
export * from "./appearance";
export * from "./themes";
