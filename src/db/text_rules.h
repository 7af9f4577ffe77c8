// Text normalisers of the store: Unicode white-space trimming and the priority and recurrence
// words that writing operations accept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Removes characters with the Unicode White_Space property from both ends.
std::string_view trim_white_space(std::string_view text);

// ASCII letters capitalised; "P0".."P3" kept, anything else (also untrimmed input) "P2".
std::string normalize_priority(std::string_view priority);

// Trimmed and lower-cased ASCII; "daily", "weekdays" or "weekly", else none.
std::optional<std::string> normalize_recurrence(const std::optional<std::string>& recurrence);

}  // namespace orvane
