// A cursor over JSON text for the readers of this module: whitespace, scalars, skipping and
// building values, and error texts that end with " at line L column C".
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "records/json_text.h"

namespace orvane {

// A number as it stands in JSON text.
struct JsonNumber {
    enum class Kind { unsigned_int, negative_int, floating };
    Kind kind = Kind::unsigned_int;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double float_value = 0.0;
};

// The words for a value found where another was expected: "integer `5`", "string \"a\"",
// "floating point `1.5`", "boolean `true`", "null", "sequence", "map".
std::string describe_found_number(const JsonNumber& number);
std::string describe_found_string(std::string_view text);
std::string describe_found_value(const nlohmann::json& value);

class JsonTextReader {
  public:
    // Nesting levels that may be open at once; the 128th fails with "recursion limit exceeded".
    static constexpr int kMaxDepth = 127;

    explicit JsonTextReader(std::string_view text) : m_text(text) {}

    // Skips JSON whitespace (space, tab, line feed, carriage return) and returns the next
    // character without taking it; none at the end of the text.
    std::optional<char> peek_after_whitespace();
    std::optional<char> peek() const;
    void eat() { ++m_pos; }
    // Bytes read so far.
    std::size_t offset() const { return m_pos; }

    // Error texts positioned at the last character read, or at the next one (the end of the
    // text when nothing follows).
    std::string error_here(std::string_view cause) const;
    std::string error_at_next(std::string_view cause) const;

    // Scalars. parse_string expects the opening quote next; parse_number a '-' or a digit;
    // parse_ident the rest of true/false/null after its first letter was taken.
    Status parse_string(std::string& out);
    Result<JsonNumber> parse_number();
    Status parse_ident(std::string_view rest);
    // true, false or null, whose first letter stands next.
    Result<nlohmann::json> parse_literal();

    // Reads the value that stands next as a scalar and describes it for an "invalid type"
    // text; an array or object is described without being read. Fails with the value's own
    // syntax error when it is malformed.
    Result<std::string> describe_next_unexpected();

    // One whole value, built (nesting limited by the remaining depth) or only checked for
    // well-formedness: `skip_value` has no nesting limit, `check_value` keeps the limit.
    Result<nlohmann::json> parse_value(DuplicateKeys duplicates);
    Status skip_value();
    Status check_value();

    // Walking the members of an object whose "{" was taken: the next key (its value follows
    // after `expect_colon`), or none at the closing "}", which is left standing. `first` tracks
    // whether a member was met; it starts true.
    Result<std::optional<std::string>> next_key(bool& first);
    Status expect_colon();
    // Walking the elements of an array whose "[" was taken: true when an element follows,
    // false at the closing "]", which is left standing.
    Result<bool> has_next_element(bool& first);
    // After the last field of a record's array form: the closing "]" is taken, else
    // "trailing comma" or "trailing characters" at the extra element.
    Status end_record_array();
    // A record-level error (missing or duplicate field, short array): whitespace after the point
    // is passed and the record's closing bracket taken when it stands there, then the error is
    // positioned at the last character read.
    std::string record_error(char closer, std::string_view cause);

    // Only whitespace may follow the value; else "trailing characters".
    Status finish();

    // Opening a nested array or object; the error stands at the bracket.
    Status enter_level();
    void leave_level() { ++m_remaining_depth; }

  private:
    enum class Walk { build, check, skip };
    Result<nlohmann::json> walk_value(Walk walk, DuplicateKeys duplicates);
    std::string position_text(std::size_t index) const;
    Status parse_string_into(std::string* out);
    Result<std::uint16_t> parse_hex4();

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_remaining_depth = kMaxDepth + 1;
};

}  // namespace orvane
