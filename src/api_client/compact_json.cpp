// The check of the compact writer's layout, and reading and re-laying text that has it.
#include "api_client/compact_json.h"

#include <array>
#include <charconv>
#include <cstring>
#include <system_error>
#include <vector>

#include "common/unicode_text.h"
#include "records/json_text.h"

namespace orvane {

namespace {

// Well below the reader's own limit, so that any text accepted here is within it also when it
// stands inside an envelope.
constexpr std::size_t kMaxDepth = 100;

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

int hex_value(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// Bytes that a string literal holds as they are and that need no closer look: printable ASCII
// other than the quote and the backslash.
constexpr auto kPlainStringByte = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

// Whether any of the eight bytes of `word` needs a closer look inside a string: a control, a
// quote, a backslash or a byte of a multi-byte sequence. (The usual carry tricks: exact for
// "any"; only a byte above a true hit may be flagged wrongly.)
constexpr bool has_special_byte(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
    return ((word & kHighs) | below_space | has_zero(word ^ (kOnes * '"')) |
            has_zero(word ^ (kOnes * '\\'))) != 0;
}

}  // namespace

std::size_t compact_string_end(std::string_view text, std::size_t open) {
    const char* const base = text.data();
    std::size_t at = open + 1;
    for (;;) {
        const auto* quote = static_cast<const char*>(std::memchr(base + at, '"', text.size() - at));
        const std::size_t close = quote ? static_cast<std::size_t>(quote - base) : text.size();
        const auto* escape = static_cast<const char*>(std::memchr(base + at, '\\', close - at));
        if (!escape) return close;
        at = static_cast<std::size_t>(escape - base) + 2;
    }
}

namespace {

// The index past the string literal whose quote stands at `at`, when it is written as
// append_json_string writes it; none otherwise. `escapes` tells whether any escape was met.
std::optional<std::size_t> scan_string(std::string_view text, std::size_t at, bool& escapes) {
    escapes = false;
    std::size_t i = at + 1;
    while (i < text.size()) {
        std::uint64_t word = 0;
        if (i + sizeof word <= text.size()) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if (!has_special_byte(word)) {
                i += sizeof word;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (kPlainStringByte[byte]) {
            ++i;
            continue;
        }
        if (byte == '"') return i + 1;
        if (byte < 0x20) return std::nullopt;
        if (byte >= 0x80) {
            const int length = utf8_sequence_length(text.substr(i));
            if (length <= 0) return std::nullopt;
            i += static_cast<std::size_t>(length);
            continue;
        }
        if (byte != '\\') {
            ++i;
            continue;
        }
        escapes = true;
        if (i + 1 >= text.size()) return std::nullopt;
        const char escape = text[i + 1];
        if (escape == '"' || escape == '\\' || escape == 'b' || escape == 't' || escape == 'n' ||
            escape == 'f' || escape == 'r') {
            i += 2;
            continue;
        }
        // The writer uses \u00xx, lower-case, only for the controls without a short form.
        if (escape != 'u' || i + 5 >= text.size() || text[i + 2] != '0' || text[i + 3] != '0' ||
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

bool is_number_character(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Whether a number token is written as the writer writes the value the reader makes of it:
// integers in plain decimal (-0 is a float to the reader), floats in the writer's float layout.
bool is_compact_number(std::string_view token) {
    if (token.find_first_of(".eE") == std::string_view::npos) {
        if (token == "-0") return false;
        char buffer[24];
        std::to_chars_result written{};
        if (token.front() == '-') {
            std::int64_t value = 0;
            const auto [end, error] =
                std::from_chars(token.data(), token.data() + token.size(), value);
            if (error != std::errc() || end != token.data() + token.size()) return false;
            written = std::to_chars(buffer, buffer + sizeof buffer, value);
        } else {
            std::uint64_t value = 0;
            const auto [end, error] =
                std::from_chars(token.data(), token.data() + token.size(), value);
            if (error != std::errc() || end != token.data() + token.size()) return false;
            written = std::to_chars(buffer, buffer + sizeof buffer, value);
        }
        return std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)) == token;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) return false;
    return format_json_float(value) == token;
}

}  // namespace

bool is_compact_layout(std::string_view text) {
    struct Open {
        bool object;
        std::optional<std::string_view> last_key;
    };
    std::vector<Open> open;
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool escapes = false;
    // Each turn reads one value at `i` (for an object member: its key first), then the
    // separators and closing brackets after it.
    for (;;) {
        if (!open.empty() && open.back().object) {
            if (i >= n || text[i] != '"') return false;
            auto key_end = scan_string(text, i, escapes);
            if (!key_end || escapes) return false;
            const std::string_view key = text.substr(i + 1, *key_end - i - 2);
            if (open.back().last_key && !(*open.back().last_key < key)) return false;
            open.back().last_key = key;
            i = *key_end;
            if (i >= n || text[i] != ':') return false;
            ++i;
        }
        if (i >= n) return false;
        const char c = text[i];
        if (c == '{' || c == '[') {
            const char closer = c == '{' ? '}' : ']';
            if (i + 1 < n && text[i + 1] == closer) {
                i += 2;
            } else {
                if (open.size() >= kMaxDepth) return false;
                open.push_back(Open{c == '{', std::nullopt});
                ++i;
                continue;
            }
        } else if (c == '"') {
            auto end = scan_string(text, i, escapes);
            if (!end) return false;
            i = *end;
        } else if (c == 't' || c == 'f' || c == 'n') {
            const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
            if (text.substr(i, word.size()) != word) return false;
            i += word.size();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i;
            while (end < n && is_number_character(text[end])) ++end;
            if (!is_compact_number(text.substr(i, end - i))) return false;
            i = end;
        } else {
            return false;
        }
        // After a value: a comma before the next one, or closing brackets.
        for (;;) {
            if (open.empty()) return i == n;
            if (i >= n) return false;
            if (text[i] == ',') {
                ++i;
                break;
            }
            if (text[i] != (open.back().object ? '}' : ']')) return false;
            open.pop_back();
            ++i;
        }
    }
}

std::size_t compact_value_end(std::string_view text, std::size_t begin) {
    std::size_t depth = 0;
    std::size_t i = begin;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            i = compact_string_end(text, i) + 1;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++i;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return i;
            --depth;
            ++i;
        } else if (c == ',' || c == ':') {
            if (depth == 0) return i;
            ++i;
        } else {
            ++i;
        }
        if (depth == 0 && (c == '"' || c == '}' || c == ']')) return i;
    }
    return i;
}

namespace {

// The pretty layout of compact text, appended either as text or, with `as_literal`, already
// escaped as the inside of a JSON string literal (only quotes, backslashes and the line feeds
// of the layout need it: compact text holds no raw controls). Plain runs are copied whole.
template <bool as_literal>
void lay_out_pretty(std::string& out, std::string_view text) {
    std::size_t level = 0;
    const auto new_line = [&] {
        if constexpr (as_literal) {
            out.append("\\n");
        } else {
            out.push_back('\n');
        }
        out.append(level * 2, ' ');
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        switch (c) {
            case '"': {
                const std::size_t end = compact_string_end(text, i);
                const std::string_view literal = text.substr(i, end + 1 - i);
                if constexpr (as_literal) {
                    // Inside the quotes every quote and backslash belongs to an escape, and
                    // escapes are rare: the runs between them are copied whole.
                    const std::string_view inside = literal.substr(1, literal.size() - 2);
                    out.append(R"(\")");
                    std::size_t run = 0;
                    for (;;) {
                        const auto* escape = static_cast<const char*>(
                            std::memchr(inside.data() + run, '\\', inside.size() - run));
                        if (!escape) break;
                        const auto at = static_cast<std::size_t>(escape - inside.data());
                        out.append(inside.substr(run, at - run));
                        out.append(R"(\\)");
                        const char escaped = inside[at + 1];
                        if (escaped == '"' || escaped == '\\') out.push_back('\\');
                        out.push_back(escaped);
                        run = at + 2;
                    }
                    out.append(inside.substr(run));
                    out.append(R"(\")");
                } else {
                    out.append(literal);
                }
                i = end + 1;
                continue;
            }
            case '{':
            case '[':
                if (text[i + 1] == (c == '{' ? '}' : ']')) {
                    out.append(text.substr(i, 2));
                    i += 2;
                    continue;
                }
                out.push_back(c);
                ++level;
                new_line();
                break;
            case '}':
            case ']':
                --level;
                new_line();
                out.push_back(c);
                break;
            case ',':
                out.push_back(',');
                new_line();
                break;
            case ':':
                out.append(": ");
                break;
            default: {
                std::size_t end = i;
                while (end < text.size() && text[end] != ',' && text[end] != '}' &&
                       text[end] != ']') {
                    ++end;
                }
                out.append(text.substr(i, end - i));
                i = end;
                continue;
            }
        }
        ++i;
    }
}

}  // namespace

void append_pretty_from_compact(std::string& out, std::string_view text) {
    lay_out_pretty<false>(out, text);
}

void append_pretty_literal_from_compact(std::string& out, std::string_view text) {
    out.push_back('"');
    lay_out_pretty<true>(out, text);
    out.push_back('"');
}

std::optional<std::string> compact_string(std::string_view value) {
    if (value.size() < 2 || value.front() != '"') return std::nullopt;
    const std::string_view body = value.substr(1, value.size() - 2);
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            out.push_back(body[i]);
            continue;
        }
        const char escape = body[++i];
        if (escape == 'u') {
            out.push_back(static_cast<char>(hex_value(body[i + 3]) * 16 + hex_value(body[i + 4])));
            i += 4;
            continue;
        }
        // The short forms; '"' and '\\' stand for themselves.
        constexpr std::string_view kShort = "b\bt\tn\nf\fr\r";
        const std::size_t at = kShort.find(escape);
        out.push_back(at == std::string_view::npos ? escape : kShort[at + 1]);
    }
    return out;
}

std::optional<std::int64_t> compact_signed_integer(std::string_view value) {
    if (value.empty() || value.find_first_of(".eE") != std::string_view::npos) return std::nullopt;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return number;
}

}  // namespace orvane
