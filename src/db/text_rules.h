// Text normalisers of the store: Unicode white-space trimming and the priority and recurrence
// words that writing operations accept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/unicode_text.h"

namespace orvane {

// Removes characters with the Unicode White_Space property from both ends; the store's name for
// the trimming that every module applies to outside text.
inline std::string_view trim_white_space(std::string_view text) { return trim_unicode_space(text); }

// ASCII letters capitalised; "P0".."P3" kept, anything else (also untrimmed input) "P2".
std::string normalize_priority(std::string_view priority);

// Trimmed and lower-cased ASCII; "daily", "weekdays" or "weekly", else none.
std::optional<std::string> normalize_recurrence(const std::optional<std::string>& recurrence);

}  // namespace orvane
