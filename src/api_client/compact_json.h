// JSON text already in the layout of write_json_compact, as the local API sends its answers: no
// whitespace, object keys in strictly increasing byte order, strings and numbers as that writer
// writes them. Such text can be re-laid or read piece by piece without building a value, with the
// same result as reading it into one and writing that out again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// True when `text` is one JSON value that parse_json_text reads and write_json_compact writes
// back byte for byte. Anything else is false: whitespace, escapes the writer does not make,
// repeated or unordered keys (or keys with escapes), -0, integers beyond 64 bits, floats in
// another layout, invalid UTF-8, deep nesting and every syntax error. Callers read such text into
// a value instead, which also reports its faults as before.
bool is_compact_layout(std::string_view text);

// The following take text for which is_compact_layout holds.

// The index of the quote that closes the string literal opening at `open`.
std::size_t compact_string_end(std::string_view text, std::size_t open);
// The index just past the value that starts at `begin`.
std::size_t compact_value_end(std::string_view text, std::size_t begin);

// write_json_pretty of the value that the text holds.
void append_pretty_from_compact(std::string& out, std::string_view text);
// append_json_string of that pretty text, laid and escaped in one pass.
void append_pretty_literal_from_compact(std::string& out, std::string_view text);

// Visits the elements of an array (`visit(element)`) or the members of an object
// (`visit(key, value)`, the key without its quotes; keys carry no escapes in this layout). Other
// values have none.
template <typename Visit>
void for_each_compact_element(std::string_view text, Visit&& visit) {
    if (text.size() < 2 || text.front() != '[') return;
    for (std::size_t at = 1; text[at] != ']';) {
        const std::size_t end = compact_value_end(text, at);
        visit(text.substr(at, end - at));
        at = text[end] == ',' ? end + 1 : end;
    }
}

template <typename Visit>
void for_each_compact_member(std::string_view text, Visit&& visit) {
    if (text.size() < 2 || text.front() != '{') return;
    for (std::size_t at = 1; text[at] != '}';) {
        const std::size_t key_end = text.find('"', at + 1);
        const std::size_t value_end = compact_value_end(text, key_end + 2);
        visit(text.substr(at + 1, key_end - at - 1),
              text.substr(key_end + 2, value_end - key_end - 2));
        at = text[value_end] == ',' ? value_end + 1 : value_end;
    }
}

// The text that a string value stands for; none for a value that is not a string.
std::optional<std::string> compact_string(std::string_view value);
// The value of a JSON integer within the signed 64-bit range; none for anything else.
std::optional<std::int64_t> compact_signed_integer(std::string_view value);

}  // namespace orvane
