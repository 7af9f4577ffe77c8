// Small text helpers of the client modes: Unicode white-space trimming, lossy UTF-8 decoding
// and the strict decimal integer form that the flags and environment variables use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// Cuts every character with the Unicode White_Space property from both ends (ASCII blanks,
// U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim_unicode_whitespace(std::string_view text);

// The pieces between runs of Unicode white space, empty pieces skipped.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

bool is_valid_utf8(std::string_view text);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

// An optional single '+' or '-', then one or more ASCII digits and nothing else, within the
// signed 64-bit range.
std::optional<std::int64_t> parse_decimal_i64(std::string_view text);

// An optional single '+', then one or more ASCII digits, within the unsigned 64-bit range.
std::optional<std::uint64_t> parse_decimal_u64(std::string_view text);

std::string ascii_lower(std::string_view text);

}  // namespace orvane
