// Trimming and the priority and recurrence normalisers.
#include "db/text_rules.h"

#include <array>

namespace orvane {

namespace {

// Every White_Space character in its UTF-8 form. UTF-8 is self-synchronising, so matching these
// byte sequences at either end of a valid text never splits a character.
constexpr std::array<std::string_view, 25> kWhiteSpace{
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00A0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

std::size_t leading_space(std::string_view text) {
    for (auto space : kWhiteSpace) {
        if (text.starts_with(space)) return space.size();
    }
    return 0;
}

std::size_t trailing_space(std::string_view text) {
    for (auto space : kWhiteSpace) {
        if (text.ends_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    while (std::size_t size = leading_space(text)) text.remove_prefix(size);
    while (std::size_t size = trailing_space(text)) text.remove_suffix(size);
    return text;
}

std::string normalize_priority(std::string_view priority) {
    std::string upper(priority);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (upper == "P0" || upper == "P1" || upper == "P2" || upper == "P3") return upper;
    return "P2";
}

std::optional<std::string> normalize_recurrence(const std::optional<std::string>& recurrence) {
    if (!recurrence) return std::nullopt;
    std::string word(trim_white_space(*recurrence));
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (word == "daily" || word == "weekdays" || word == "weekly") return word;
    return std::nullopt;
}

}  // namespace orvane
