// JSON text already in the layout of write_json_compact, as the local API sends its answers: no
// whitespace, object keys in strictly increasing byte order, strings and numbers as that writer
// writes them. Such text can be checked and re-laid (or read) in one pass without building a
// value, with the same result as reading it into one and writing that out again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/byte_buffer.h"

namespace orvane {

// True when `text` is one JSON value that parse_json_text reads and write_json_compact writes
// back byte for byte. Anything else is false: whitespace, escapes the writer does not make,
// repeated or unordered keys (or keys with escapes), -0, integers beyond 64 bits, floats in
// another layout, invalid UTF-8, deep nesting and every syntax error. Callers read such text into
// a value instead, which also reports its faults as before.
bool is_compact_layout(std::string_view text);

enum class PrettyFor {
    text,      // write_json_pretty of the value
    terminal,  // the same with DEL and the C1 controls written \u00XX, for a terminal
    literal,   // append_json_string of that pretty text: the whole as one string literal
};

// Appends the pretty layout of the value that `text` holds, checked and laid in one pass; false,
// with `out` as it was, when the text is not in the compact layout.
bool append_pretty_if_compact(ByteBuffer& out, std::string_view text, PrettyFor kind);

// The following read text for which is_compact_layout holds.

// Text of the compact layout (UTF-8, controls below 0x20 escaped) with DEL and the C1 controls
// written \u00XX, so that a terminal shows them instead of obeying them.
void append_terminal_visible(ByteBuffer& out, std::string_view text);
// The text that a string literal stands for, its controls written as visible escapes (\b \t \n
// \f \r \u00xx), as a terminal is to be shown an outside text.
void append_shown_literal(ByteBuffer& out, std::string_view literal);
// The value of a JSON integer within the signed 64-bit range; none for anything else.
std::optional<std::int64_t> compact_signed_integer(std::string_view value);

}  // namespace orvane
