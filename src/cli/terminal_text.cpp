// Visible escapes for the control characters of outside texts in the command-line output.
#include "cli/terminal_text.h"

namespace orvane {

namespace {

void append_escape(std::string& out, unsigned code) {
    switch (code) {
        case '\b':
            out += "\\b";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            break;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[(code >> 4) & 0xF];
    out += kHex[code & 0xF];
}

}  // namespace

std::string escape_terminal_controls(std::string_view text, LineFeeds line_feeds) {
    std::string out;
    out.reserve(text.size());
    std::size_t run = 0;  // start of the bytes not yet copied, all shown as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != 0x7F && byte != 0xC2) continue;
        if (byte == '\n' && line_feeds == LineFeeds::keep) continue;
        if (byte == 0xC2 &&
            !(i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
              static_cast<unsigned char>(text[i + 1]) <= 0x9F)) {
            continue;
        }
        out.append(text.substr(run, i - run));
        if (byte == 0xC2) {
            // U+0080..U+009F: the C1 controls in their two-byte UTF-8 form.
            append_escape(out, static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            append_escape(out, byte);
        }
        run = i + 1;
    }
    out.append(text.substr(run));
    return out;
}

}  // namespace orvane
