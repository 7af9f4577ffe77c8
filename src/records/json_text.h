// JSON text in and out: our own reader (exact error texts with line and column) and the
// non-throwing compact and pretty writers for nlohmann `json` values.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvane {

// What the reader does when one object holds a key twice.
enum class DuplicateKeys {
    refuse,     // fail with "duplicate field `{}`" at the repeated key
    keep_last,  // a later member replaces an earlier one
};

// Reads one whole JSON document: one value with nothing but JSON whitespace around it.
// Errors read "<cause> at line L column C" (e.g. "expected value at line 1 column 1").
// Integers become number_unsigned (>= 0) or number_integer (< 0); -0, fractions, exponents and
// integers beyond 64 bits become number_float. Nesting is limited to 127 levels; invalid
// UTF-8 is refused with "invalid unicode code point".
Result<nlohmann::json> parse_json_text(std::string_view text,
                                       DuplicateKeys duplicates = DuplicateKeys::refuse);

// Compact text of a value: no whitespace, object keys in byte order.
std::string write_json_compact(const nlohmann::json& value);
// Pretty text of a value: two-space indentation, ": " after keys, "[]" and "{}" when empty.
std::string write_json_pretty(const nlohmann::json& value);

// Appending forms of the writers, for callers that build a larger text.
void append_json_compact(std::string& out, const nlohmann::json& value);
void append_json_pretty(std::string& out, const nlohmann::json& value, int indent_level = 0);

// A string literal with its quotes: only `"`, `\` and control characters escaped; invalid
// UTF-8 bytes come out as U+FFFD.
void append_json_string(std::string& out, std::string_view text);
// The float layout: shortest round-trip digits, plain for exponents -5..15 ("1.0", "0.00001"),
// else exponent form ("1e+16", "1.5e-7"); NaN and infinities are written as null.
void append_json_float(std::string& out, double value);
std::string format_json_float(double value);
void append_json_int(std::string& out, std::int64_t value);
void append_json_uint(std::string& out, std::uint64_t value);

}  // namespace orvane
