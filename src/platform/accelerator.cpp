// The accelerator texts of the settings: our own reading of modifiers and key names into X
// keysyms, so that every spelling of one combination compares equal.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/unicode_text.h"
#include "platform/global_shortcuts.h"

namespace orvane {

namespace {

// Reads shortcut texts into a set of modifier bits and one X keysym, and writes them back in a
// single spelling. parse_accelerator splits the text at "+", takes all tokens but the last as
// modifiers and the last as the key. accelerator_text goes the other way with a fixed modifier
// order. Both directions use the same key table and range constants, so a new key needs to be
// added only once. For example "shift+ctrl+l" is read and then written as "Control+Shift+KeyL".
struct ModifierName {
    std::string_view name;
    std::uint32_t bit;
};

// Spellings of the four modifiers; "CommandOrControl" and its kin mean Control off macOS.
constexpr ModifierName kModifiers[] = {
    {"shift", modifier::shift},
    {"control", modifier::control},
    {"ctrl", modifier::control},
    {"ctl", modifier::control},
    {"commandorcontrol", modifier::control},
    {"cmdorctrl", modifier::control},
    {"cmdorcontrol", modifier::control},
    {"commandorctrl", modifier::control},
    {"alt", modifier::alt},
    {"option", modifier::alt},
    {"super", modifier::super},
    {"meta", modifier::super},
    {"cmd", modifier::super},
    {"command", modifier::super},
    {"win", modifier::super},
    {"windows", modifier::super},
};

// `name` is both accepted and written; the aliases are only accepted. Aliases must be in lower
// case, since they are compared with the lowered token as they stand, while `name` is lowered
// first. An empty alias means none.
struct KeyName {
    std::string_view name;  // the form the settings write
    std::uint32_t keysym;
    std::string_view alias_a = {};
    std::string_view alias_b = {};
};

// Keys beyond letters, digits and function keys, with the page's key-code names first.
constexpr KeyName kKeys[] = {
    {"Space", 0x0020},
    {"Enter", 0xff0d, "return"},
    {"Backspace", 0xff08},
    {"Tab", 0xff09},
    {"Escape", 0xff1b, "esc"},
    {"Delete", 0xffff, "del"},
    {"Insert", 0xff63, "ins"},
    {"Home", 0xff50},
    {"End", 0xff57},
    {"PageUp", 0xff55, "pgup"},
    {"PageDown", 0xff56, "pgdn"},
    {"ArrowUp", 0xff52, "up"},
    {"ArrowDown", 0xff54, "down"},
    {"ArrowLeft", 0xff51, "left"},
    {"ArrowRight", 0xff53, "right"},
    {"PrintScreen", 0xff61, "print"},
    {"Pause", 0xff13},
    {"Minus", 0x002d, "-"},
    {"Equal", 0x003d, "="},
    {"BracketLeft", 0x005b, "["},
    {"BracketRight", 0x005d, "]"},
    {"Backslash", 0x005c, "\\"},
    {"Semicolon", 0x003b, ";"},
    {"Quote", 0x0027, "'"},
    {"Comma", 0x002c, ","},
    {"Period", 0x002e, "."},
    {"Slash", 0x002f, "/"},
    {"Backquote", 0x0060, "`"},
};

constexpr std::uint32_t kFirstFunctionKey = 0xffbe;  // F1; F2 to F24 follow it
// Bounds both reading and writing, so F24 is 0xffbe + 23 = 0xffd5 in either direction.
constexpr int kFunctionKeys = 24;
constexpr std::uint32_t kFirstNumpadDigit = 0xffb0;  // KP_0 to KP_9

// Expects text already in lower case; callers pass it through ascii_lower first.
std::optional<std::uint32_t> modifier_bit(std::string_view lower) {
    for (const ModifierName& m : kModifiers) {
        if (m.name == lower) return m.bit;
    }
    return std::nullopt;
}

// The number that `digits` spells (one or two decimal digits), else none.
std::optional<int> small_number(std::string_view digits) {
    // The limit of two digits keeps the value at 99 or less, so the sum cannot overflow. A leading
    // zero is allowed: "05" gives 5, and "F05" therefore reads as F5.
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<std::uint32_t> key_symbol(std::string_view token) {
    const std::string lower = ascii_lower(token);
    // `key` is a view into `lower` that may lose its prefix below. The later tests go back to
    // `lower`, which still holds the whole token.
    std::string_view key = lower;
    // A bare letter or digit, or its key-code form "KeyL" / "Digit1".
    if (key.size() == 4 && key.substr(0, 3) == "key") key.remove_prefix(3);
    if (key.size() == 6 && key.substr(0, 5) == "digit") key.remove_prefix(5);
    if (key.size() == 1) {
        const char c = key[0];
        // The keysym of a Latin letter or digit is its character code. As the token was lowered,
        // "L", "l" and "KeyL" all give 0x6c.
        if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c);
        if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c);
    }
    // The exact length leaves room for one digit: "Numpad5" gives 0xffb0 + 5 = 0xffb5.
    if (lower.size() == 7 && lower.substr(0, 6) == "numpad") {
        if (auto digit = small_number(lower.substr(6))) {
            return kFirstNumpadDigit + static_cast<std::uint32_t>(*digit);
        }
    }
    if (lower.size() >= 2 && lower[0] == 'f') {
        // "F12" gives 0xffbe + 11 = 0xffc9. "F0" and "F25" fail the range, fall through to the
        // table and end as no key.
        if (auto number = small_number(lower.substr(1));
            number && *number >= 1 && *number <= kFunctionKeys) {
            return kFirstFunctionKey + static_cast<std::uint32_t>(*number - 1);
        }
    }
    for (const KeyName& k : kKeys) {
        if (ascii_lower(k.name) == lower || (!k.alias_a.empty() && k.alias_a == lower) ||
            (!k.alias_b.empty() && k.alias_b == lower)) {
            return k.keysym;
        }
    }
    return std::nullopt;
}

std::string key_text(std::uint32_t keysym) {
    if (keysym >= 'a' && keysym <= 'z') {
        return std::string("Key") + static_cast<char>(keysym - 'a' + 'A');
    }
    if (keysym >= '0' && keysym <= '9') return std::string("Digit") + static_cast<char>(keysym);
    if (keysym >= kFirstFunctionKey && keysym < kFirstFunctionKey + kFunctionKeys) {
        return "F" + std::to_string(keysym - kFirstFunctionKey + 1);
    }
    if (keysym >= kFirstNumpadDigit && keysym <= kFirstNumpadDigit + 9) {
        return "Numpad" + std::to_string(keysym - kFirstNumpadDigit);
    }
    for (const KeyName& k : kKeys) {
        if (k.keysym == keysym) return std::string(k.name);
    }
    // A keysym outside the ranges and the table is shown in hexadecimal. key_symbol does not read
    // this form back. The longest result has ten characters, which fits the buffer.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04x", keysym);
    return buffer;
}

// Splits at "+"; a lone "+" therefore never names a key.
std::vector<std::string_view> split_tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = text.find('+', start);
        // At the last token `plus` is npos, and substr cuts the oversized length at the end of the
        // text. The token is stored before the loop ends, so even an empty text yields one token.
        // The views point into the caller's text.
        tokens.push_back(trim_unicode_space(text.substr(start, plus - start)));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    return tokens;
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
    const std::vector<std::string_view> tokens = split_tokens(text);
    // Empty tokens are refused before anything else, so "Ctrl++" and an empty text both end here.
    for (std::string_view token : tokens) {
        if (token.empty()) return fail("empty token");
    }
    Accelerator accelerator;
    // Stops before the last token. A single token skips the loop, so a bare "F5" is accepted
    // without modifiers.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        auto bit = modifier_bit(ascii_lower(tokens[i]));
        if (!bit) {
            // The lookup only chooses the message: "A+B" has a key in the wrong place, while
            // "Foo+B" has an unknown word.
            if (key_symbol(tokens[i])) {
                return fail("expected modifiers followed by exactly one key, found \"" +
                            std::string(tokens[i]) + "\" before the last token");
            }
            return fail("unrecognised modifier \"" + std::string(tokens[i]) + "\"");
        }
        // Setting bits makes order and repeats irrelevant: "Ctrl+Control+A" equals "Ctrl+A".
        accelerator.modifiers |= *bit;
    }
    const std::string_view last = tokens.back();
    auto keysym = key_symbol(last);
    if (!keysym) {
        // Tells "Ctrl+Shift", which lacks a key, from a last token that is unknown altogether.
        if (modifier_bit(ascii_lower(last))) {
            return fail("expected a key after the modifiers, found only modifiers");
        }
        return fail("unrecognised key \"" + std::string(last) + "\"");
    }
    accelerator.keysym = *keysym;
    return accelerator;
}

std::string accelerator_text(const Accelerator& accelerator) {
    std::string text;
    // This order, not the order in which the user typed, decides the text, so equal accelerators
    // give equal texts.
    const std::pair<std::uint32_t, const char*> order[] = {{modifier::super, "Super"},
                                                           {modifier::control, "Control"},
                                                           {modifier::alt, "Alt"},
                                                           {modifier::shift, "Shift"}};
    for (const auto& [bit, name] : order) {
        if (accelerator.modifiers & bit) text += std::string(name) + "+";
    }
    return text + key_text(accelerator.keysym);
}

}  // namespace orvane
