// The writers of JSON text: strings, numbers and the float layout, compact and pretty values.
#include "records/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/unicode_text.h"

namespace orvane {

namespace {

// Turns strings, numbers and whole JSON values into text, appended to a string the caller owns.
// Compact and pretty output share one walk over the value, which hands each scalar to the append
// function for its type; object keys take the same path as string values. There is no error
// result: what JSON cannot express is replaced, a float that is not finite by null and a byte that
// is not UTF-8 by U+FFFD.
constexpr char kHexDigits[] = "0123456789abcdef";

// The level must not be negative: the cast would turn it into a huge count.
void append_indent(std::string& out, int level) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
}

// Writes one value; `pretty` lays it out over lines starting at `level`. Walks with an
// explicit stack so that deeply nested values cannot exhaust the native stack.
void append_value(std::string& out, const nlohmann::json& root, bool pretty, int level) {
    using Type = nlohmann::json::value_t;
    // An open container, its next child to write, and the level at which its closing bracket
    // stands. It points into the caller's value, which must not change during the walk.
    struct Frame {
        const nlohmann::json* container;
        nlohmann::json::const_iterator next;
        int level;
    };
    std::vector<Frame> stack;
    const nlohmann::json* current = &root;
    int current_level = level;

    while (true) {
        bool opened = false;
        switch (current->type()) {
            case Type::null:
            case Type::discarded:
                out += "null";
                break;
            case Type::boolean:
                out += current->get<bool>() ? "true" : "false";
                break;
            // Signed and unsigned stay apart because values above the signed 64-bit maximum fit
            // only the unsigned type.
            case Type::number_integer:
                append_json_int(out, current->get<std::int64_t>());
                break;
            case Type::number_unsigned:
                append_json_uint(out, current->get<std::uint64_t>());
                break;
            case Type::number_float:
                append_json_float(out, current->get<double>());
                break;
            case Type::string:
                append_json_string(out, current->get_ref<const std::string&>());
                break;
            case Type::binary: {
                // Not produced by our readers; written as the array of its bytes.
                out.push_back('[');
                bool first = true;
                for (auto byte : current->get_binary()) {
                    if (!first) out.push_back(',');
                    first = false;
                    append_json_uint(out, byte);
                }
                out.push_back(']');
                break;
            }
            case Type::array:
            case Type::object: {
                const bool object = current->is_object();
                // Empty containers get no frame, so they stay on one line in pretty output too,
                // and each frame has at least one child.
                if (current->empty()) {
                    out += object ? "{}" : "[]";
                    break;
                }
                out.push_back(object ? '{' : '[');
                stack.push_back(Frame{current, current->cbegin(), current_level});
                opened = true;
                break;
            }
        }
        (void)opened;

        // Find the next value to write, closing finished containers on the way.
        const nlohmann::json* next_value = nullptr;
        while (!stack.empty()) {
            Frame& top = stack.back();
            const bool object = top.container->is_object();
            // The closed container may have been its parent's last child, so the loop goes on:
            // after the 1 in [[1]] both brackets close in one pass.
            if (top.next == top.container->cend()) {
                if (pretty) {
                    out.push_back('\n');
                    append_indent(out, top.level);
                }
                out.push_back(object ? '}' : ']');
                stack.pop_back();
                continue;
            }
            // The iterator still stands at the beginning for the first child, so commas go only
            // between children.
            if (top.next != top.container->cbegin()) out.push_back(',');
            if (pretty) {
                out.push_back('\n');
                append_indent(out, top.level + 1);
            }
            if (object) {
                append_json_string(out, top.next.key());
                out += pretty ? ": " : ":";
            }
            // The pointer is to the element, not the iterator, so it stays valid when the iterator
            // moves on.
            next_value = &*top.next;
            current_level = top.level + 1;
            ++top.next;
            break;
        }
        // No open container is left. A scalar or empty root ends here in the first round.
        if (!next_value) return;
        current = next_value;
    }
}

}  // namespace

// The bytes from run up to i are scanned but not yet copied. Quotes, backslashes and bytes below
// 0x20 are escaped; valid non-ASCII text passes through unchanged.
void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    // Bytes that need no escape are copied a run at a time: most text has no escape at all.
    std::size_t run = 0;
    std::size_t i = 0;
    const auto flush = [&] { out.append(text.data() + run, i - run); };
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
            ++i;
            continue;
        }
        if (byte >= 0x80) {
            // A valid sequence is stepped over whole and stays in the run. Otherwise only this one
            // byte is replaced, and the scan resumes at the next.
            const int length = utf8_sequence_length(text.substr(i));
            if (length > 0) {
                i += static_cast<std::size_t>(length);
                continue;
            }
        }
        flush();
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out.push_back(kHexDigits[byte >> 4]);
                    out.push_back(kHexDigits[byte & 0xF]);
                } else {
                    out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
                }
        }
        ++i;
        // The next run starts after the escaped byte, which would otherwise be copied as well.
        run = i;
    }
    flush();
    out.push_back('"');
}

void append_json_float(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0.0) {
        // Negative zero compares equal to zero, so only the sign bit can tell them apart.
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // Shortest round-trip digits in scientific form, e.g. "-1.5e-07".
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc()) {
        out += "null";
        return;
    }
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t e_at = text.find('e');
    std::string digits;
    // Without the point, the digits and the exponent describe the number: "1.5e-07" leaves "15"
    // and -7.
    for (char c : text.substr(0, e_at)) {
        if (c != '.') digits.push_back(c);
    }
    const int exponent = std::atoi(std::string(text.substr(e_at + 1)).c_str());

    if (negative) out.push_back('-');
    // Plain notation covers magnitudes from 1e-5 up to but not including 1e16; the rest keep an
    // exponent.
    if (exponent >= -5 && exponent <= 15) {
        if (exponent < 0) {
            out += "0.";
            // 1.5e-05 has exponent -5, so four zeros follow the point: 0.000015.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            // The count of digits before the point. 1.5e+03 needs four, so "15" is padded to
            // 1500.0; 1.2345e+03 is split after four, giving 1234.5. The ".0" keeps a whole number
            // recognisable as a float.
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
                out += ".0";
            } else {
                out.append(digits, 0, whole);
                out.push_back('.');
                out.append(digits, whole, std::string::npos);
            }
        }
        return;
    }
    // The exponent is written with its sign but no leading zero: 1.5e-07 becomes 1.5e-7, and 1e+16
    // stays 1e+16.
    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out.push_back('.');
        out.append(digits, 1, std::string::npos);
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    out += std::to_string(exponent < 0 ? -exponent : exponent);
}

std::string format_json_float(double value) {
    std::string out;
    append_json_float(out, value);
    return out;
}

// The longest value takes 20 characters, a minus sign and 19 digits, so the buffer always suffices
// and the conversion's error needs no check. The unsigned maximum also has 20 digits.
void append_json_int(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append_json_uint(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append_json_compact(std::string& out, const nlohmann::json& value) {
    append_value(out, value, false, 0);
}

// The opening bracket is not indented, since the caller has already placed it on its line. With
// level 1 the children get four spaces and the closing bracket two.
void append_json_pretty(std::string& out, const nlohmann::json& value, int indent_level) {
    append_value(out, value, true, indent_level);
}

std::string write_json_compact(const nlohmann::json& value) {
    std::string out;
    append_json_compact(out, value);
    return out;
}

std::string write_json_pretty(const nlohmann::json& value) {
    std::string out;
    append_json_pretty(out, value, 0);
    return out;
}

}  // namespace orvane
