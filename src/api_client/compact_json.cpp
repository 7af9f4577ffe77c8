// The check of the compact writer's layout, and re-laying text that has it in the same pass.
#include "api_client/compact_json.h"

#include <charconv>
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
// a line, two spaces a level, a blank after each colon.
template <PrettyFor kind>
class PrettySink {
  public:
    explicit PrettySink(ByteBuffer& out) : m_out(out) {}

    void open(char bracket) {
        m_out.push_back(bracket);
        ++m_level;
        new_line();
    }
    void close(char bracket) {
        --m_level;
        new_line();
        m_out.push_back(bracket);
    }
    void empty(std::string_view pair) { m_out.append(pair); }
    void key(std::string_view key) {
        if constexpr (kind == PrettyFor::literal) {
            m_out.append(R"(\")");
            m_out.append(key);
            m_out.append(R"(\": )");
        } else {
            m_out.push_back('"');
            put_text(key);
            m_out.append("\": ");
        }
    }
    void string(std::string_view literal) {
        if constexpr (kind == PrettyFor::literal) {
            put_escaped_literal(literal);
        } else {
            put_text(literal);
        }
    }
    void atom(std::string_view token) { m_out.append(token); }
    void comma() {
        m_out.push_back(',');
        new_line();
    }

  private:
    void new_line() {
        if constexpr (kind == PrettyFor::literal) {
            m_out.append("\\n");
        } else {
            m_out.push_back('\n');
        }
        m_out.append_repeated(' ', m_level * 2);
    }

    // Text as it stands in the compact layout, where only DEL and the C1 controls may still be
    // raw: for the terminal they become \u00XX, the JSON way, so the text stays JSON.
    void put_text(std::string_view text) {
        if constexpr (kind == PrettyFor::terminal) {
            append_terminal_visible(m_out, text);
        } else {
            m_out.append(text);
        }
    }

    // The literal as the inside of another string literal: its quotes and backslashes escaped.
    // Inside the quotes every backslash opens an escape, and escapes are rare: the runs between
    // them are copied whole.
    void put_escaped_literal(std::string_view literal) {
        m_out.append(R"(\")");
        const std::string_view body = literal.substr(1, literal.size() - 2);
        std::size_t run = 0;
        for (;;) {
            const std::size_t at = next_quote_or_backslash(body, run);
            m_out.append(body.substr(run, at - run));
            if (at >= body.size()) break;
            // Only an escape stands here: its backslash doubled, and a quote or backslash it
            // escapes escaped in turn.
            m_out.append(R"(\\)");
            const char escaped = body[at + 1];
            if (escaped == '"' || escaped == '\\') m_out.push_back('\\');
            m_out.push_back(escaped);
            run = at + 2;
        }
        m_out.append(R"(\")");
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
