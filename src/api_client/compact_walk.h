// One pass over JSON text in the layout of write_json_compact: each token is checked as
// is_compact_layout checks it and handed to a sink at once, so that text can be checked and
// re-laid (or read) in the same pass. A sink has these members, each called in text order:
//   open(char bracket)            '{' or '[' of a container that holds something
//   close(char bracket)           '}' or ']' of such a container
//   empty(std::string_view pair)  "{}" or "[]"
//   key(std::string_view key)     a member's key without its quotes (it carries no escapes)
//   string(std::string_view lit)  a string value with its quotes, escapes as written (a sink
//                                 may take a second argument, whether the literal holds any
//                                 escape)
//   atom(std::string_view token)  a number, true, false or null as written
//   comma()                       the separator between two elements or members
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/unicode_text.h"
#include "records/json_text.h"

namespace orvane::compact_walk {

// Well below the reader's own limit, so that any text accepted here is within it also when it
// stands inside an envelope.
inline constexpr std::size_t kMaxDepth = 100;

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighs = 0x8080808080808080;

// The high bit of each byte of `word` that is zero. (The usual carry trick: exact for "any";
// only a byte above a true hit may be flagged wrongly.)
constexpr std::uint64_t zero_bytes(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }

constexpr std::uint64_t quote_or_backslash_bytes(std::uint64_t word) {
    return zero_bytes(word ^ (kOnes * '"')) | zero_bytes(word ^ (kOnes * '\\'));
}

// The high bit of each of the eight bytes of `word` that needs a closer look inside a string: a
// control, a quote, a backslash or a byte of a multi-byte sequence.
constexpr std::uint64_t special_bytes(std::uint64_t word) {
    const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
    return (word & kHighs) | below_space | quote_or_backslash_bytes(word);
}

// How many bytes of a word read from text come before its first flagged one (the lowest flag
// is always a true hit).
constexpr std::size_t bytes_before_flag(std::uint64_t flags) {
    static_assert(std::endian::native == std::endian::little, "words are read from text in order");
    return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
}

inline std::uint64_t load_word(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

#if defined(__SSE2__)
// The same for sixteen bytes at once, one bit a byte, exact (every x86-64 processor has these
// instructions).
inline unsigned special_bytes_16(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Compared as signed bytes, the controls and every byte from 0x80 up are below a blank.
    const __m128i below_space = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
    const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(below_space, _mm_or_si128(quote, backslash))));
}
#endif

// The index of the first quote or backslash at or after `at`, or the end of the text; plain
// runs are passed over eight bytes at a time.
inline std::size_t next_quote_or_backslash(std::string_view text, std::size_t at) {
    const std::size_t n = text.size();
    while (at + sizeof(std::uint64_t) <= n) {
        const std::uint64_t flags = quote_or_backslash_bytes(load_word(text.data() + at));
        if (flags != 0) return at + bytes_before_flag(flags);
        at += sizeof(std::uint64_t);
    }
    while (at < n && text[at] != '"' && text[at] != '\\') ++at;
    return at;
}

inline bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
inline int hex_value(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The index past the string literal whose quote stands at `at`, when it is written as
// append_json_string writes it; none otherwise. `escapes` tells whether any escape was met.
inline std::optional<std::size_t> scan_string(std::string_view text, std::size_t at,
                                              bool& escapes) {
    escapes = false;
    const std::size_t n = text.size();
    std::size_t i = at + 1;
    while (i < n) {
#if defined(__SSE2__)
        if (i + 16 <= n) {
            const unsigned special = special_bytes_16(text.data() + i);
            if (special == 0) {
                i += 16;
                continue;
            }
            i += static_cast<std::size_t>(std::countr_zero(special));
        } else
#endif
            if (i + sizeof(std::uint64_t) <= n) {
            const std::uint64_t special = special_bytes(load_word(text.data() + i));
            if (special == 0) {
                i += sizeof(std::uint64_t);
                continue;
            }
            i += bytes_before_flag(special);
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"') return i + 1;
        if (byte >= 0x20 && byte < 0x80 && byte != '\\') {
            ++i;
            continue;
        }
        if (byte < 0x20) return std::nullopt;
        if (byte >= 0x80) {
            const int length = utf8_sequence_length(text.substr(i));
            if (length <= 0) return std::nullopt;
            i += static_cast<std::size_t>(length);
            continue;
        }
        escapes = true;
        if (i + 1 >= n) return std::nullopt;
        const char escape = text[i + 1];
        if (escape == '"' || escape == '\\' || escape == 'b' || escape == 't' || escape == 'n' ||
            escape == 'f' || escape == 'r') {
            i += 2;
            continue;
        }
        // The writer uses \u00xx, lower-case, only for the controls without a short form.
        if (escape != 'u' || i + 5 >= n || text[i + 2] != '0' || text[i + 3] != '0' ||
            !is_lower_hex(text[i + 4]) || !is_lower_hex(text[i + 5])) {
            return std::nullopt;
        }
        const int code = hex_value(text[i + 4]) * 16 + hex_value(text[i + 5]);
        if (code >= 0x20 || code == '\b' || code == '\t' || code == '\n' || code == '\f' ||
            code == '\r') {
            return std::nullopt;
        }
        i += 6;
    }
    return std::nullopt;
}

// Whether key `a` comes before key `b` in byte order. Keys are short and those of one object
// differ within their first few bytes, so they are compared here byte by byte rather than by a
// call of the library's comparison for every member.
inline bool key_before(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

inline bool is_number_character(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether a number token is written as the writer writes the value the reader makes of it:
// integers in plain decimal within 64 bits (-0 is a float to the reader), floats in the writer's
// float layout.
inline bool is_compact_number(std::string_view token) {
    const bool negative = token.front() == '-';
    const std::string_view digits = negative ? token.substr(1) : token;
    bool only_digits = !digits.empty();
    for (const char c : digits) only_digits = only_digits && c >= '0' && c <= '9';
    if (only_digits) {
        // No leading zero, and within the reader's integers: up to 2^63 below zero, up to
        // 2^64 - 1 above.
        if (digits.size() > 1 && digits.front() == '0') return false;
        if (negative && digits == "0") return false;
        constexpr std::string_view kMaxNegative = "9223372036854775808";
        constexpr std::string_view kMaxPositive = "18446744073709551615";
        const std::string_view limit = negative ? kMaxNegative : kMaxPositive;
        return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
    }
    if (token.find_first_of(".eE") == std::string_view::npos) return false;
    double value = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) return false;
    return format_json_float(value) == token;
}

// Walks the whole text; false at the first fault, the sink having been told the tokens before
// it. Faults: whitespace, escapes the writer does not make, repeated or unordered keys (or keys
// with escapes), -0, integers beyond 64 bits, floats in another layout, invalid UTF-8, nesting
// deeper than kMaxDepth and every syntax error.
template <typename Sink>
bool walk(std::string_view text, Sink& sink) {
    struct Open {
        bool object = false;
        bool has_key = false;
        std::string_view last_key;
    };
    std::array<Open, kMaxDepth> open;
    std::size_t depth = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool escapes = false;
    // Each turn reads one value at `i` (for an object member: its key first), then the
    // separators and closing brackets after it.
    for (;;) {
        if (depth > 0 && open[depth - 1].object) {
            if (i >= n || text[i] != '"') return false;
            auto key_end = scan_string(text, i, escapes);
            if (!key_end || escapes) return false;
            const std::string_view key = text.substr(i + 1, *key_end - i - 2);
            Open& top = open[depth - 1];
            if (top.has_key && !key_before(top.last_key, key)) return false;
            top.has_key = true;
            top.last_key = key;
            i = *key_end;
            if (i >= n || text[i] != ':') return false;
            ++i;
            sink.key(key);
        }
        if (i >= n) return false;
        const char c = text[i];
        if (c == '"') {
            auto end = scan_string(text, i, escapes);
            if (!end) return false;
            if constexpr (requires { sink.string(std::string_view(), escapes); }) {
                sink.string(text.substr(i, *end - i), escapes);
            } else {
                sink.string(text.substr(i, *end - i));
            }
            i = *end;
        } else if (c == '{' || c == '[') {
            const char closer = c == '{' ? '}' : ']';
            if (i + 1 < n && text[i + 1] == closer) {
                sink.empty(text.substr(i, 2));
                i += 2;
            } else {
                if (depth >= kMaxDepth) return false;
                open[depth++] = Open{c == '{', false, {}};
                sink.open(c);
                ++i;
                continue;
            }
        } else if (c == 't' || c == 'f' || c == 'n') {
            const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
            // Compared by fixed sizes, which the compiler does in a load or two.
            if (n - i < word.size()) return false;
            const bool same = c == 'f' ? std::memcmp(text.data() + i, "false", 5) == 0
                                       : std::memcmp(text.data() + i, word.data(), 4) == 0;
            if (!same) return false;
            sink.atom(word);
            i += word.size();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i;
            while (end < n && is_number_character(text[end])) ++end;
            const std::string_view token = text.substr(i, end - i);
            if (!is_compact_number(token)) return false;
            sink.atom(token);
            i = end;
        } else {
            return false;
        }
        // After a value: a comma before the next one, or closing brackets.
        for (;;) {
            if (depth == 0) return i == n;
            if (i >= n) return false;
            if (text[i] == ',') {
                sink.comma();
                ++i;
                break;
            }
            const char closer = open[depth - 1].object ? '}' : ']';
            if (text[i] != closer) return false;
            --depth;
            sink.close(closer);
            ++i;
        }
    }
}

// A sink that wants nothing: the walk is the check alone.
struct NoSink {
    void open(char) {}
    void close(char) {}
    void empty(std::string_view) {}
    void key(std::string_view) {}
    void string(std::string_view) {}
    void atom(std::string_view) {}
    void comma() {}
};

}  // namespace orvane::compact_walk
