// The strict decimal integer form of the client modes' flags, headers and variables.
#include "api_client/decimal.h"

#include <limits>

namespace orvane {

namespace {

// The digits as an unsigned magnitude; none when empty, not all digits, or above `max`.
std::optional<std::uint64_t> magnitude(std::string_view digits, std::uint64_t max) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (max - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> parse_decimal_i64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    auto value = magnitude(text, negative ? kMax + 1 : kMax);
    if (!value) return std::nullopt;
    if (!negative) return static_cast<std::int64_t>(*value);
    // -(2^63) has no positive counterpart: negate in the unsigned domain.
    return static_cast<std::int64_t>(~*value + 1);
}

std::optional<std::uint64_t> parse_decimal_u64(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    return magnitude(text, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace orvane
