// The tray's own language and texts: Chinese or English from the `language` setting or, when
// that is automatic, from the locale variables; and the display form of shortcut texts.
#pragma once

#include <string>
#include <string_view>

#include "common/data_dir.h"

namespace orvane {

enum class UiLanguage { chinese, english };

// "en", "en-…", "en_…" give English; "zh…" gives Chinese; anything else asks LC_ALL,
// LC_MESSAGES and LANG in this order (blank or invalid values skipped) and falls back to Chinese.
UiLanguage resolve_ui_language(std::string_view language, const EnvLookup& env);

// What the primary item offers.
enum class PrimaryWindowAction { collapse_to_capsule, expand_panel, open_main_panel };

// "Expand Panel" for the capsule ("capsule" exactly), "Collapse to Capsule" for anything else.
PrimaryWindowAction primary_action_for_mode(std::string_view mode);

inline constexpr std::string_view kTrayIconId = "main-tray";
inline constexpr std::string_view kTrayTooltip = "青屿待办 Velloran";

std::string primary_window_action_text(PrimaryWindowAction action, UiLanguage language);
std::string presentation_dnd_text(UiLanguage language);
std::string quit_text(UiLanguage language);
// The label alone for a blank shortcut, else "{label} ({shortcut in display form})".
std::string quick_capture_menu_text(std::string_view shortcut, UiLanguage language);

// One piece of a shortcut text in display form: Win, Ctrl, Alt, Shift, Space, else the
// cleaned token.
std::string display_key_name(std::string_view piece);
// KeyK gives K, Digit5 gives 5; any other token comes back trimmed.
std::string clean_key_token(std::string_view token);

}  // namespace orvane
