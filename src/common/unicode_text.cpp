// UTF-8 decoding by the "maximal subpart" rule, so lossy conversion matches what other
// UTF-8 decoders produce for the same bytes.
#include "common/unicode_text.h"

#include <cstdint>

namespace orvane {
namespace {

// Validation, lossy copying, trimming and splitting all read text through decode_at, which judges
// one sequence and reports it as a Decoded. They walk forward by adding `length`, which is at
// least 1 even for bad bytes, so every such loop ends. Trimming and splitting return views into
// the caller's text, which must outlive them. The ASCII case helpers work on single bytes and
// decode nothing.
struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 0;  // bytes taken; for an invalid sequence, its maximal invalid part
    // Bytes read to decide: up to and including the first offending one, or up to the end of a
    // sequence that the text cuts short.
    std::size_t checked = 0;
    bool valid = false;
};

// Needs pos < text.size(), as the lead byte is read unchecked. The lead fixes how many bytes
// follow and the range of the second one; each later byte adds six bits. E2 82 AC starts at 0x02,
// becomes 0x82, then 0x20AC.
Decoded decode_at(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1, 1, true};
    std::size_t needed = 0;
    char32_t value = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only spell values below 0x80 in two bytes; they
    // end in the invalid branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        value = lead & 0x0F;
        // After E0 a second byte below A0 would spell a value under 0x800, and after ED one above
        // 9F would spell a surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        value = lead & 0x07;
        // Likewise F0 needs 90 or more to reach 0x10000, and F4 must stay at 8F or less to keep
        // within 0x10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0, 1, 1, false};
    }
    std::size_t taken = 1;
    for (std::size_t i = 0; i < needed; ++i) {
        const std::size_t at = pos + taken;
        if (at >= text.size()) return {0, taken, taken, false};
        const unsigned char next = byte(at);
        const unsigned char lo = i == 0 ? low : 0x80;
        const unsigned char hi = i == 0 ? high : 0xBF;
        // The offending byte counts in `checked` but not in `length`, since it may start a
        // character itself: E2 82 41 gives length 2 and checked 3, and the next step reads 41 as
        // "A".
        if (next < lo || next > hi) return {0, taken, taken + 1, false};
        value = (value << 6) | (next & 0x3F);
        ++taken;
    }
    return {value, taken, taken, true};
}

bool is_space_code_point(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// Length of the white-space character at `pos`, or 0 when none stands there.
std::size_t space_length_at(std::string_view text, std::size_t pos) {
    const Decoded decoded = decode_at(text, pos);
    return decoded.valid && is_space_code_point(decoded.code_point) ? decoded.length : 0;
}

// Length of the white-space character that ends just before `end`, or 0.
std::size_t space_length_before(std::string_view text, std::size_t end) {
    // Three bytes are enough, as no white-space character takes four. The length must match
    // exactly, or "A" followed by a stray 80 would pass as a character ending at `end`.
    for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
        const std::size_t start = end - length;
        const Decoded decoded = decode_at(text, start);
        if (decoded.valid && decoded.length == length) {
            return is_space_code_point(decoded.code_point) ? length : 0;
        }
    }
    return 0;
}

}  // namespace

// Reports `checked`, not `length`, on failure: E2 82 41 gives -3.
int utf8_sequence_length(std::string_view text) {
    const Decoded decoded = decode_at(text, 0);
    return decoded.valid ? static_cast<int>(decoded.length) : -static_cast<int>(decoded.checked);
}

Utf8Step decode_utf8_at(std::string_view text, std::size_t pos) {
    const Decoded decoded = decode_at(text, pos);
    return {decoded.code_point, decoded.length, decoded.valid};
}

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        // For 0x20AC the three bytes come out as E2, 82, AC.
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded decoded = decode_at(text, pos);
        if (!decoded.valid) return false;
        pos += decoded.length;
    }
    return true;
}

std::string utf8_lossy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded decoded = decode_at(text, pos);
        if (decoded.valid) {
            out.append(text.substr(pos, decoded.length));
        } else {
            // The bytes of U+FFFD, once per invalid part, so E2 82 41 becomes one replacement and
            // "A". The output can outgrow the reserved size.
            out.append("\xEF\xBF\xBD");
        }
        pos += decoded.length;
    }
    return out;
}

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = space_length_at(text, begin);
        if (length == 0) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Cannot reach back past `begin`, which lies on a character boundary.
        const std::size_t length = space_length_before(text, end);
        if (length == 0) break;
        end -= length;
    }
    return text.substr(begin, end - begin);
}

// Empty text counts as blank.
bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

std::vector<std::string_view> split_unicode_space(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    std::size_t run_start = 0;
    while (pos < text.size()) {
        const std::size_t length = space_length_at(text, pos);
        if (length == 0) {
            pos += decode_at(text, pos).length;
            continue;
        }
        // In "a", two spaces, "b", the second space finds pos equal to run_start, so no empty part
        // is added.
        if (pos > run_start) parts.push_back(text.substr(run_start, pos - run_start));
        pos += length;
        run_start = pos;
    }
    // The last run has no white space after it to close it.
    if (pos > run_start) parts.push_back(text.substr(run_start, pos - run_start));
    return parts;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multi-byte characters are all 0x80 or above, so they pass unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

}  // namespace orvane
