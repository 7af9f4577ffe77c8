// The check of the compact writer's layout, and re-laying text that has it in the same pass.
#include "api_client/compact_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "api_client/compact_walk.h"

namespace orvane {

using namespace compact_walk;

bool is_compact_layout(std::string_view text) {
    NoSink sink;
    return walk(text, sink);
}

namespace {

// The pretty writer's layout of the tokens it is told, written into `out`: one member or element
// a line, two spaces a level, a blank after each colon. Each token makes room for all it can
// write at once and is written into it straight, so a list of thousands of records costs a
// few stores a token rather than a call and a check of room for every piece of it.
template <PrettyFor kind>
class PrettySink {
  public:
    explicit PrettySink(ByteBuffer& out) : m_out(out) {}

    void open(char bracket) {
        ++m_level;
        char* at = m_out.room(1 + line_room());
        *at = bracket;
        commit(at, new_line(at + 1));
    }
    void close(char bracket) {
        --m_level;
        char* at = m_out.room(line_room() + 1);
        char* end = new_line(at);
        *end++ = bracket;
        commit(at, end);
    }
    void empty(std::string_view pair) { m_out.append(pair); }
    void key(std::string_view key) {
        if constexpr (kind == PrettyFor::terminal) {
            m_out.push_back('"');
            append_terminal_visible(m_out, key);
            m_out.append("\": ");
            return;
        }
        constexpr std::string_view lead = kind == PrettyFor::literal ? R"(\")" : R"(")";
        constexpr std::string_view trail = kind == PrettyFor::literal ? R"(\": )" : R"(": )";
        char* at = m_out.room(lead.size() + key.size() + trail.size());
        char* end = put(at, lead);
        end = put(end, key);
        commit(at, put(end, trail));
    }
    void string(std::string_view literal, bool escapes) {
        if constexpr (kind == PrettyFor::literal) {
            put_escaped_literal(literal, escapes);
        } else if constexpr (kind == PrettyFor::terminal) {
            append_terminal_visible(m_out, literal);
        } else {
            m_out.append(literal);
        }
    }
    void atom(std::string_view token) {
        char* at = m_out.room(token.size());
        commit(at, put(at, token));
    }
    void comma() {
        char* at = m_out.room(1 + line_room());
        *at = ',';
        commit(at, new_line(at + 1));
    }

  private:
    static constexpr std::string_view kLineFeed = kind == PrettyFor::literal ? R"(\n)" : "\n";
    // The indentation is written a word of blanks at a time: up to a word past its end is
    // written into the room and left uncommitted.
    static constexpr std::size_t kBlankWord = 8;

    std::size_t line_room() const { return kLineFeed.size() + m_level * 2 + kBlankWord; }

    char* new_line(char* at) const {
        at = put(at, kLineFeed);
        const std::size_t blanks = m_level * 2;
        for (std::size_t i = 0; i < blanks; i += kBlankWord) std::memcpy(at + i, "        ", 8);
        return at + blanks;
    }

    // Most pieces are a few bytes long (keys, numbers, identifiers, times): those are copied in
    // two overlapping moves of a fixed size each, without a call.
    static char* put(char* at, std::string_view bytes) {
        const std::size_t size = bytes.size();
        if (size >= 8 && size <= 16) {
            put_ends<std::uint64_t>(at, bytes);
        } else if (size >= 4 && size < 8) {
            put_ends<std::uint32_t>(at, bytes);
        } else if (size < 4) {
            for (std::size_t i = 0; i < size; ++i) at[i] = bytes[i];
        } else {
            std::memcpy(at, bytes.data(), size);
        }
        return at + size;
    }
    // The first and the last word of the bytes, which cover them all (overlapping in the middle).
    template <typename Word>
    static void put_ends(char* at, std::string_view bytes) {
        Word head = 0;
        Word tail = 0;
        std::memcpy(&head, bytes.data(), sizeof(Word));
        std::memcpy(&tail, bytes.data() + bytes.size() - sizeof(Word), sizeof(Word));
        std::memcpy(at, &head, sizeof(Word));
        std::memcpy(at + bytes.size() - sizeof(Word), &tail, sizeof(Word));
    }
    void commit(const char* at, const char* end) {
        m_out.commit(static_cast<std::size_t>(end - at));
    }

    // The literal as the inside of another string literal: its quotes and backslashes escaped.
    // Inside the quotes every backslash opens an escape (a literal without any is copied
    // whole), and escapes are rare: the runs between them are copied whole.
    void put_escaped_literal(std::string_view literal, bool escapes) {
        const std::string_view body = literal.substr(1, literal.size() - 2);
        // An escape of two bytes becomes at most four.
        char* at = m_out.room(body.size() * (escapes ? 2 : 1) + 4);
        char* end = put(at, R"(\")");
        if (!escapes) {
            end = put(end, body);
            return commit(at, put(end, R"(\")"));
        }
        std::size_t run = 0;
        for (;;) {
            const std::size_t found = next_quote_or_backslash(body, run);
            end = put(end, body.substr(run, found - run));
            if (found >= body.size()) break;
            // Only an escape stands here: its backslash doubled, and a quote or backslash it
            // escapes escaped in turn.
            end = put(end, R"(\\)");
            const char escaped = body[found + 1];
            if (escaped == '"' || escaped == '\\') *end++ = '\\';
            *end++ = escaped;
            run = found + 2;
        }
        commit(at, put(end, R"(\")"));
    }

    ByteBuffer& m_out;
    std::size_t m_level = 0;
};

template <PrettyFor kind>
bool lay_out(ByteBuffer& out, std::string_view text) {
    const std::size_t before = out.size();
    // The indented text of a list of records is about one and a half times the compact one.
    out.reserve(before + text.size() + text.size() / 2 + 64);
    if constexpr (kind == PrettyFor::literal) out.push_back('"');
    PrettySink<kind> sink(out);
    if (!walk(text, sink)) {
        out.truncate(before);
        return false;
    }
    if constexpr (kind == PrettyFor::literal) out.push_back('"');
    return true;
}

}  // namespace

bool append_pretty_if_compact(ByteBuffer& out, std::string_view text, PrettyFor kind) {
    switch (kind) {
        case PrettyFor::text:
            return lay_out<PrettyFor::text>(out, text);
        case PrettyFor::terminal:
            return lay_out<PrettyFor::terminal>(out, text);
        case PrettyFor::literal:
            return lay_out<PrettyFor::literal>(out, text);
    }
    return false;
}

void append_terminal_visible(ByteBuffer& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte != 0x7F && byte != 0xC2) continue;
        unsigned code = byte;
        if (byte == 0xC2) {
            // U+0080..U+009F: the C1 controls in their two-byte UTF-8 form.
            if (i + 1 >= text.size()) continue;
            code = static_cast<unsigned char>(text[i + 1]);
            if (code < 0x80 || code > 0x9F) continue;
        }
        out.append(text.substr(run, i - run));
        char escape[6] = {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]};
        out.append(std::string_view(escape, sizeof escape));
        i += byte == 0xC2 ? 1 : 0;
        run = i + 1;
    }
    out.append(text.substr(run));
}

void append_shown_literal(ByteBuffer& out, std::string_view literal) {
    const std::string_view body = literal.substr(1, literal.size() - 2);
    // The escapes of the literal are what the terminal is shown of the controls they stand for
    // (\b \t \n \f \r and \u00xx, lower-case, as the writer writes them); only an escaped quote
    // or backslash stands for itself.
    std::size_t run = 0;
    for (;;) {
        std::size_t at = run;
        while (at < body.size() && body[at] != '\\') ++at;
        append_terminal_visible(out, body.substr(run, at - run));
        if (at >= body.size()) return;
        const char escaped = body[at + 1];
        if (escaped == '"' || escaped == '\\') {
            out.push_back(escaped);
            run = at + 2;
        } else if (escaped == 'u') {
            out.append(body.substr(at, 6));
            run = at + 6;
        } else {
            out.append(body.substr(at, 2));
            run = at + 2;
        }
    }
}

std::optional<std::int64_t> compact_signed_integer(std::string_view value) {
    if (value.empty() || value.find_first_of(".eE") != std::string_view::npos) return std::nullopt;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return number;
}

}  // namespace orvane
