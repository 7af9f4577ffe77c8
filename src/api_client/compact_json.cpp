// The check of the compact writer's layout, and reading and re-laying text that has it.
#include "api_client/compact_json.h"

#include <algorithm>
#include <array>
#include <bit>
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

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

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

// How many bytes of a word read from text come before its first flagged one (the flags of
// special_bytes or quote_or_backslash_bytes: the lowest one is always a true hit).
constexpr std::size_t bytes_before_flag(std::uint64_t flags) {
    static_assert(std::endian::native == std::endian::little, "words are read from text in order");
    return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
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
            const std::uint64_t special = special_bytes(word);
            if (special == 0) {
                i += sizeof word;
                continue;
            }
            i += bytes_before_flag(special);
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

// Appends to a string through a cursor: room is made in large steps, so laying out a large
// answer costs a store per token rather than a call per token. The string gets its final size
// when the appender ends.
class Appender {
  public:
    Appender(std::string& out, std::size_t expected) : m_out(out), m_size(out.size()) {
        m_out.resize(m_size + expected);
    }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;
    ~Appender() { m_out.resize(m_size); }

    void put(char c) {
        *room(1) = c;
        ++m_size;
    }
    void put(std::string_view bytes) {
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        m_size += bytes.size();
    }
    void put_spaces(std::size_t count) {
        std::memset(room(count), ' ', count);
        m_size += count;
    }

  private:
    char* room(std::size_t count) {
        if (m_out.size() - m_size < count) m_out.resize(std::max(m_out.size() * 2, m_size + count));
        return m_out.data() + m_size;
    }

    std::string& m_out;
    std::size_t m_size;
};

// The index of the first quote or backslash at or after `at`, or the end of the text; plain
// runs are passed over eight bytes at a time.
std::size_t next_quote_or_backslash(std::string_view text, std::size_t at) {
    const std::size_t n = text.size();
    while (at + sizeof(std::uint64_t) <= n) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        const std::uint64_t flags = quote_or_backslash_bytes(word);
        if (flags != 0) return at + bytes_before_flag(flags);
        at += sizeof word;
    }
    while (at < n && text[at] != '"' && text[at] != '\\') ++at;
    return at;
}

// The pretty layout of compact text, appended either as text or, with `as_literal`, already
// escaped as the inside of a JSON string literal (only quotes, backslashes and the line feeds
// of the layout need it: compact text holds no raw controls). Plain runs are copied whole.
template <bool as_literal>
void lay_out_pretty(std::string& out, std::string_view text) {
    // The indented text of a list of records is about one and a half times the compact one.
    Appender sink(out, text.size() + text.size() / 2 + 64);
    std::size_t level = 0;
    const auto new_line = [&] {
        if constexpr (as_literal) {
            sink.put("\\n");
        } else {
            sink.put('\n');
        }
        sink.put_spaces(level * 2);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        switch (c) {
            case '"': {
                if constexpr (as_literal) {
                    // Inside the quotes every backslash opens an escape, and escapes are rare:
                    // the runs between them are copied whole.
                    sink.put(R"(\")");
                    std::size_t run = i + 1;
                    for (;;) {
                        const std::size_t at = next_quote_or_backslash(text, run);
                        sink.put(text.substr(run, at - run));
                        if (at >= text.size() || text[at] == '"') {
                            i = at + 1;
                            break;
                        }
                        sink.put(R"(\\)");
                        const char escaped = text[at + 1];
                        if (escaped == '"' || escaped == '\\') sink.put('\\');
                        sink.put(escaped);
                        run = at + 2;
                    }
                    sink.put(R"(\")");
                } else {
                    std::size_t at = next_quote_or_backslash(text, i + 1);
                    while (at < text.size() && text[at] == '\\') {
                        at = next_quote_or_backslash(text, at + 2);
                    }
                    sink.put(text.substr(i, at + 1 - i));
                    i = at + 1;
                }
                continue;
            }
            case '{':
            case '[':
                if (text[i + 1] == (c == '{' ? '}' : ']')) {
                    sink.put(text.substr(i, 2));
                    i += 2;
                    continue;
                }
                sink.put(c);
                ++level;
                new_line();
                break;
            case '}':
            case ']':
                --level;
                new_line();
                sink.put(c);
                break;
            case ',':
                sink.put(',');
                new_line();
                break;
            case ':':
                sink.put(": ");
                break;
            default: {
                std::size_t end = i;
                while (end < text.size() && text[end] != ',' && text[end] != '}' &&
                       text[end] != ']') {
                    ++end;
                }
                sink.put(text.substr(i, end - i));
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
