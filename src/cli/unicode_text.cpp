// Text helpers of the client modes.
#include "cli/unicode_text.h"

#include <charconv>


namespace orvane {

namespace {

// Decodes the code point at text[0]. On success `length` is its size; otherwise it is the size
// of the invalid part that one replacement character stands for (the longest start of a valid
// sequence, at least one byte), given as a negative number.
std::optional<char32_t> decode_at(std::string_view text, int& length) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests below. Byte 0 is read unchecked, so callers must pass non-empty text.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    int size = 0;
    // These bounds apply to the second byte only; some lead bytes narrow them to shut out
    // forbidden code points.
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
        // would encode a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        // Below 0x90 the form is overlong; after 0xF4 anything above 0x8F lies beyond U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        length = -1;
        return std::nullopt;
    }
    // The mask keeps the payload bits of the lead byte. For E3 80 80 it is 0x0F, leaving 3; two
    // shifts by six bits then give 0x3000.
    char32_t code = lead & (0xFF >> (size + 1));
    for (int i = 1; i < size; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (index >= text.size() || byte(index) < lo || byte(index) > hi) {
            // The first i bytes were a valid start, so they form one invalid part: E2 82 at the
            // end of the text gives -2. The offending byte is not included and is decoded afresh.
            length = -i;
            return std::nullopt;
        }
        code = (code << 6) | (byte(index) & 0x3F);
    }
    length = size;
    return code;
}

// U+200B, the zero width space, lies just past the 0x2000 range and is not white space by this
// property.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Length of the white-space character that ends `text`, or 0.
std::size_t trailing_space_length(std::string_view text) {
    // A UTF-8 sequence is at most four bytes: try each start position from the nearest.
    for (std::size_t size = 1; size <= 4 && size <= text.size(); ++size) {
        std::string_view tail = text.substr(text.size() - size);
        int length = 0;
        auto code = decode_at(tail, length);
        // The sequence must fill the whole tail. For "a" followed by a stray 0x80, the two-byte
        // tail decodes "a" with length 1, which does not count as the last character.
        if (code && static_cast<std::size_t>(length) == size) return is_white_space(*code) ? size : 0;
    }
    return 0;
}

}  // namespace

// The result points into the caller's bytes and is valid only as long as they are. Invalid UTF-8
// is not white space, so trimming stops there.
std::string_view trim_unicode_whitespace(std::string_view text) {
    while (!text.empty()) {
        int length = 0;
        auto code = decode_at(text, length);
        if (!code || !is_white_space(*code)) break;
        text.remove_prefix(static_cast<std::size_t>(length));
    }
    while (std::size_t size = trailing_space_length(text)) text.remove_suffix(size);
    return text;
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t word_start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        int length = 0;
        auto code = decode_at(text.substr(i), length);
        // An invalid part has a negative length; its absolute value steps over it, and its bytes
        // stay in the surrounding word.
        const std::size_t size = static_cast<std::size_t>(length < 0 ? -length : length);
        if (code && is_white_space(*code)) {
            // In "a  b" the second blank finds i equal to word_start, so no empty piece is stored.
            if (i > word_start) words.push_back(text.substr(word_start, i - word_start));
            word_start = i + size;
        }
        i += size;
    }
    if (text.size() > word_start) words.push_back(text.substr(word_start));
    return words;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        int length = 0;
        // Returning here keeps a negative length from reaching the addition below. Empty text is
        // valid.
        if (!decode_at(text.substr(i), length)) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::string utf8_lossy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        int length = 0;
        if (decode_at(text.substr(i), length)) {
            out.append(text.substr(i, static_cast<std::size_t>(length)));
            i += static_cast<std::size_t>(length);
        } else {
            // One replacement character covers the whole invalid part: "a", E2 82, "b" becomes
            // three characters. It takes three bytes, so the result can outgrow the reserved size.
            out += "\xEF\xBF\xBD";
            i += static_cast<std::size_t>(-length);
        }
    }
    return out;
}

std::optional<std::int64_t> parse_decimal_i64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // from_chars would accept a minus sign of its own, so this check is what rejects "+-5".
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Parse the digits with their sign so that the most negative value fits.
    std::string digits = negative ? "-" + std::string(text) : std::string(text);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A value out of range sets the error, so overflow returns nothing.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> parse_decimal_u64(std::string_view text) {
    // A minus sign is not removed, so even "-0" fails the digit check.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multi-byte characters are all 0x80 or higher and pass unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace orvane
