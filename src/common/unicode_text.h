// Byte-level text helpers for outside input: UTF-8 checks and lossy decoding, trimming and
// splitting at Unicode white space, ASCII case folding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// For a non-empty text: the length of the valid UTF-8 sequence that starts at text[0], or,
// when it is not valid, minus the count of bytes up to and including the first offending one
// (a sequence cut short by the end of the text counts up to that end).
int utf8_sequence_length(std::string_view text);

bool is_valid_utf8(std::string_view text);

// One step of decoding at text[pos] (pos < text.size()): the code point and the bytes it takes,
// or, for an ill-formed sequence, valid false and the length of its maximal invalid part.
struct Utf8Step {
    char32_t code_point = 0;
    std::size_t length = 0;
    bool valid = false;
};
Utf8Step decode_utf8_at(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of a code point (U+0000..U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

// The text with every ill-formed UTF-8 sequence (each maximal invalid part) replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

// White space as Unicode defines it (tab to carriage return, space, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). Bytes that are not valid UTF-8
// never count as white space.
std::string_view trim_unicode_space(std::string_view text);
bool is_blank(std::string_view text);
// The runs of text between white space, empty runs dropped.
std::vector<std::string_view> split_unicode_space(std::string_view text);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace orvane
