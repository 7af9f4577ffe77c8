// The tray's language choice and menu texts.
#include "shell/tray_texts.h"

#include <array>
#include <optional>

#include "common/unicode_text.h"

namespace orvane {

namespace {

// A text shorter than the prefix is compared whole, so it gives false, and position 0 is valid
// even for an empty text.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Both the setting and the locale values pass through here, so " EN-us " and "en-us" are treated
// alike.
std::string normalised(std::string_view text) { return ascii_lower(trim_unicode_space(text)); }

// The locale variables decide only when the setting names no language of its own.
UiLanguage language_from_environment(const EnvLookup& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // An empty lookup function counts as every variable being unset, which ends in the Chinese
        // fallback.
        std::optional<std::string> value = env ? env(name) : std::nullopt;
        if (!value || !is_valid_utf8(*value)) continue;
        std::string locale = normalised(*value);
        if (locale.empty()) continue;
        // The first usable value settles it, whatever it names: LC_ALL "C" gives Chinese even when
        // LANG is "en_US.UTF-8".
        return starts_with(locale, "en") ? UiLanguage::english : UiLanguage::chinese;
    }
    return UiLanguage::chinese;
}

std::string in(UiLanguage language, std::string_view chinese, std::string_view english) {
    return std::string(language == UiLanguage::english ? english : chinese);
}

bool iequals(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

}  // namespace

UiLanguage resolve_ui_language(std::string_view language, const EnvLookup& env) {
    std::string setting = normalised(language);
    // The separator is required here, so "eng" is not taken as English and goes on to the locale
    // variables.
    if (setting == "en" || starts_with(setting, "en-") || starts_with(setting, "en_")) {
        return UiLanguage::english;
    }
    if (starts_with(setting, "zh")) return UiLanguage::chinese;
    return language_from_environment(env);
}

PrimaryWindowAction primary_action_for_mode(std::string_view mode) {
    return mode == "capsule" ? PrimaryWindowAction::expand_panel
                             : PrimaryWindowAction::collapse_to_capsule;
}

std::string primary_window_action_text(PrimaryWindowAction action, UiLanguage language) {
    switch (action) {
        case PrimaryWindowAction::expand_panel:
            return in(language, "展开主面板", "Expand Panel");
        case PrimaryWindowAction::open_main_panel:
            return in(language, "打开青屿待办主面板", "Open Velloran");
        case PrimaryWindowAction::collapse_to_capsule:
            // Leaves the switch for the return below, which also covers a value outside the
            // enumerators.
            break;
    }
    return in(language, "收起为时间胶囊", "Collapse to Capsule");
}

std::string presentation_dnd_text(UiLanguage language) {
    return in(language, "投屏免打扰", "Presentation DND");
}

std::string quit_text(UiLanguage language) { return in(language, "退出青屿待办", "Quit Velloran"); }

std::string quick_capture_menu_text(std::string_view shortcut, UiLanguage language) {
    std::string label = in(language, "极速录入", "Quick Capture");
    std::string_view trimmed = trim_unicode_space(shortcut);
    if (trimmed.empty()) return label;

    // Every "+" separates two pieces, so "Alt++" keeps its two empty pieces.
    std::string shown;
    std::size_t start = 0;
    // Each round turns one piece into its display form: "CmdOrCtrl+Shift+KeyK" becomes
    // "Ctrl+Shift+K".
    while (true) {
        std::size_t plus = trimmed.find('+', start);
        std::string_view piece = trimmed.substr(
            start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        shown += display_key_name(piece);
        // Tested after the piece is added, so the last piece, or a shortcut without any "+", is
        // still shown.
        if (plus == std::string_view::npos) break;
        shown += '+';
        start = plus + 1;
    }
    return label + " (" + shown + ")";
}

std::string display_key_name(std::string_view piece) {
    struct Name {
        std::string_view shown;
        std::array<std::string_view, 4> spellings;
    };
    // Spellings must be lower case, since they are compared with the lowered piece; unused places
    // are filled with "".
    static constexpr Name kNames[] = {
        {"Win", {"cmd", "meta", "super", "command"}},
        {"Ctrl", {"ctrl", "control", "cmdorctrl", "commandorcontrol"}},
        {"Alt", {"alt", "option", "", ""}},
        {"Shift", {"shift", "", "", ""}},
        {"Space", {"space", "", "", ""}},
    };
    std::string lowered = normalised(piece);
    // A blank piece would otherwise match the "" fillers of the Alt row, and "Alt++" would read
    // "Alt+Alt+Alt".
    if (!lowered.empty()) {
        for (const Name& name : kNames) {
            for (std::string_view spelling : name.spellings) {
                if (lowered == spelling) return std::string(name.shown);
            }
        }
    }
    // Passes the piece as written, not the lowered copy, so "F5" keeps its capital.
    return clean_key_token(piece);
}

std::string clean_key_token(std::string_view token) {
    std::string_view trimmed = trim_unicode_space(token);
    // The exact length admits one byte after the prefix: "Keypad" stays whole, and "keyk" gives
    // "k" with its case kept.
    if (trimmed.size() == 4 && iequals(trimmed.substr(0, 3), "key")) {
        return std::string(trimmed.substr(3));
    }
    // "Digit10" has seven bytes and so comes back unchanged.
    if (trimmed.size() == 6 && iequals(trimmed.substr(0, 5), "digit")) {
        return std::string(trimmed.substr(5));
    }
    return std::string(trimmed);
}

}  // namespace orvane
