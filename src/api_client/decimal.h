// The strict decimal integer form of the client modes' flags, headers and variables.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

// An optional single '+' or '-', then one or more ASCII digits and nothing else, within the
// signed 64-bit range.
std::optional<std::int64_t> parse_decimal_i64(std::string_view text);

// An optional single '+', then one or more ASCII digits, within the unsigned 64-bit range.
std::optional<std::uint64_t> parse_decimal_u64(std::string_view text);

}  // namespace orvane
