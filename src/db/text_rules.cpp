// The priority and recurrence normalisers.
#include "db/text_rules.h"

namespace orvane {

// Maps free text onto small fixed word sets by folding ASCII case and comparing whole words; a
// priority always ends as one of four values, a recurrence may end as none.
std::string normalize_priority(std::string_view priority) {
    std::string upper = ascii_upper(priority);
    if (upper == "P0" || upper == "P1" || upper == "P2" || upper == "P3") return upper;
    return "P2";
}

std::optional<std::string> normalize_recurrence(const std::optional<std::string>& recurrence) {
    if (!recurrence) return std::nullopt;
    std::string word = ascii_lower(trim_white_space(*recurrence));
    if (word == "daily" || word == "weekdays" || word == "weekly") return word;
    return std::nullopt;
}

}  // namespace orvane
