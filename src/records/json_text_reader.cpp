// The JSON text cursor: lexing, iterative value walking and positioned error texts.
#include "records/json_text_reader.h"

#include <charconv>
#include <limits>
#include <vector>

#include "common/try.h"
#include "common/unicode_text.h"

namespace orvane {

namespace {

// These four characters are the whitespace that JSON allows. The locale-dependent std::isspace
// would also accept vertical tab and form feed.
bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns 0 to 15, or -1 for a character that is not a hex digit. parse_hex4 relies on the
// negative result to refuse an escape.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Only the field that matches `kind` is read, since parse_number sets just that one and leaves the
// others at zero.
std::string describe_found_number(const JsonNumber& number) {
    switch (number.kind) {
        case JsonNumber::Kind::unsigned_int:
            return "integer `" + std::to_string(number.unsigned_value) + "`";
        case JsonNumber::Kind::negative_int:
            return "integer `" + std::to_string(number.signed_value) + "`";
        case JsonNumber::Kind::floating:
            return "floating point `" + format_json_float(number.float_value) + "`";
    }
    return {};
}

std::string describe_found_string(std::string_view text) {
    std::string out = "string ";
    append_json_string(out, text);
    return out;
}

// Scalars are described with their content, containers only by their shape, so a large array or
// object never ends up in an error text.
std::string describe_found_value(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::null:
            return "null";
        case Type::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Type::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Type::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        // Goes through the float layout of the writers, so a float with a whole value such as 1.0
        // reads "floating point `1.0`" and stays distinct from "integer `1`".
        case Type::number_float:
            return "floating point `" + format_json_float(value.get<double>()) + "`";
        case Type::string:
            return describe_found_string(value.get_ref<const std::string&>());
        case Type::array:
            return "sequence";
        case Type::object:
            return "map";
        case Type::binary:
            return "byte array";
        case Type::discarded:
            return "null";
    }
    return "null";
}

// The cursor itself moves past the whitespace, so a later error_here counts those characters as
// read. The character returned still has to be taken with eat() or by a parse method.
std::optional<char> JsonTextReader::peek_after_whitespace() {
    while (m_pos < m_text.size() && is_json_space(m_text[m_pos])) ++m_pos;
    return peek();
}

std::optional<char> JsonTextReader::peek() const {
    if (m_pos >= m_text.size()) return std::nullopt;
    return m_text[m_pos];
}

std::string JsonTextReader::position_text(std::size_t index) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < index && i < m_text.size(); ++i) {
        if (m_text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(index - line_start);
}

std::string JsonTextReader::error_here(std::string_view cause) const {
    return std::string(cause) + position_text(m_pos);
}

std::string JsonTextReader::error_at_next(std::string_view cause) const {
    return std::string(cause) + position_text(m_pos < m_text.size() ? m_pos + 1 : m_pos);
}

Status JsonTextReader::enter_level() {
    // The counter starts at 128, so 127 open levels bring it down to 1 and the next one would
    // reach 0. That attempt is undone before failing, because the level was not opened and no
    // leave_level will follow for it.
    if (--m_remaining_depth == 0) {
        ++m_remaining_depth;
        return fail(error_at_next("recursion limit exceeded"));
    }
    return {};
}

Status JsonTextReader::parse_ident(std::string_view rest) {
    for (char expected : rest) {
        if (m_pos >= m_text.size()) return fail(error_here("EOF while parsing a value"));
        // The character is taken before it is compared, so that error_here points at the one that
        // does not match: "nxll" fails at column 2.
        const char c = m_text[m_pos++];
        if (c != expected) return fail(error_here("expected ident"));
    }
    return {};
}

Result<std::uint16_t> JsonTextReader::parse_hex4() {
    std::uint16_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (m_pos >= m_text.size()) return fail(error_here("EOF while parsing a string"));
        const int digit = hex_value(m_text[m_pos++]);
        if (digit < 0) return fail(error_here("invalid escape"));
        // Each digit shifts the earlier ones up by four bits, so "20AC" grows 0x2, 0x20, 0x20A,
        // 0x20AC. Four digits fill the 16 bits exactly and cannot overflow.
        value = static_cast<std::uint16_t>((value << 4) | digit);
    }
    return value;
}

Status JsonTextReader::parse_string(std::string& out) {
    out.clear();
    return parse_string_into(&out);
}

// Copies the text in runs: bytes that need no change are only passed over, and a whole run is
// appended when an escape or the closing quote ends it. With a null `out` the same checks run but
// nothing is stored, which is how walk_value skips strings. On failure `out` may already hold the
// part read so far.
Status JsonTextReader::parse_string_into(std::string* out) {
    ++m_pos;  // the opening quote
    std::size_t run_start = m_pos;
    const auto flush = [&] {
        if (out) out->append(m_text.substr(run_start, m_pos - run_start));
    };
    while (true) {
        if (m_pos >= m_text.size()) return fail(error_here("EOF while parsing a string"));
        const char c = m_text[m_pos];
        // Plain char may be signed, so the range tests below need the unsigned value; otherwise
        // bytes from 0x80 up would compare as negative and pass for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"') {
            flush();
            ++m_pos;
            return {};
        }
        if (byte < 0x20) {
            ++m_pos;
            return fail(
                error_here("control character (\\u0000-\\u001F) found while parsing a string"));
        }
        if (byte >= 0x80) {
            const int length = utf8_sequence_length(m_text.substr(m_pos));
            if (length < 0) {
                // A negative length says how many bytes to pass before the error is positioned.
                // The clamp keeps the cursor inside the text when the sequence is cut off by its
                // end.
                m_pos += static_cast<std::size_t>(-length);
                if (m_pos > m_text.size()) m_pos = m_text.size();
                return fail(error_here("invalid unicode code point"));
            }
            m_pos += static_cast<std::size_t>(length);
            continue;
        }
        if (c != '\\') {
            ++m_pos;
            continue;
        }
        // The run has to be appended before the backslash is passed, so that the text ahead of the
        // escape is kept and the backslash itself is left out.
        flush();
        ++m_pos;
        if (m_pos >= m_text.size()) return fail(error_here("EOF while parsing a string"));
        const char escape = m_text[m_pos++];
        char plain = 0;
        switch (escape) {
            case '"':
                plain = '"';
                break;
            case '\\':
                plain = '\\';
                break;
            case '/':
                plain = '/';
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                ORVANE_TRY(first, parse_hex4());
                std::uint32_t code_point = first;
                if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
                    return fail(error_here("lone leading surrogate in hex escape"));
                }
                if (code_point >= 0xD800 && code_point <= 0xDBFF) {
                    if (m_pos >= m_text.size())
                        return fail(error_here("EOF while parsing a string"));
                    if (m_text[m_pos++] != '\\')
                        return fail(error_here("unexpected end of hex escape"));
                    if (m_pos >= m_text.size())
                        return fail(error_here("EOF while parsing a string"));
                    if (m_text[m_pos++] != 'u')
                        return fail(error_here("unexpected end of hex escape"));
                    ORVANE_TRY(second, parse_hex4());
                    if (second < 0xDC00 || second > 0xDFFF) {
                        return fail(error_here("lone leading surrogate in hex escape"));
                    }
                    code_point = 0x10000 + ((code_point - 0xD800) << 10) + (second - 0xDC00u);
                }
                if (out) append_utf8(*out, code_point);
                break;
            }
            default:
                return fail(error_here("invalid escape"));
        }
        if (plain != 0 && out) out->push_back(plain);
        // The next run begins after the whole escape. Without this the following flush would copy
        // the raw escape characters as well.
        run_start = m_pos;
    }
}

// The caller must have seen n, t or f as the next character: the end of the text is not checked,
// and any letter other than n or t is treated as the start of false.
Result<nlohmann::json> JsonTextReader::parse_literal() {
    const char first = m_text[m_pos++];
    const std::string_view rest = first == 'n' ? "ull" : first == 't' ? "rue" : "alse";
    ORVANE_TRY_STATUS(parse_ident(rest));
    if (first == 'n') return nlohmann::json(nullptr);
    return nlohmann::json(first == 't');
}

// Checks the JSON grammar by hand while gathering the integer digits, then decides between integer
// and float. Only floats are converted from the text again, with std::from_chars. The character
// after the number is left unread, so its meaning is up to the caller.
Result<JsonNumber> JsonTextReader::parse_number() {
    const std::size_t start = m_pos;
    bool negative = false;
    if (m_text[m_pos] == '-') {
        negative = true;
        ++m_pos;
    }
    if (m_pos >= m_text.size()) return fail(error_here("EOF while parsing a value"));
    const char first = m_text[m_pos++];
    if (!is_digit(first)) return fail(error_here("invalid number"));

    std::uint64_t significand = static_cast<std::uint64_t>(first - '0');
    bool overflowed = false;
    // A leading zero must stand alone in the whole part: "0", "0.5" and "0e1" go on, while "01"
    // fails at the 1.
    if (first == '0') {
        if (m_pos < m_text.size() && is_digit(m_text[m_pos])) {
            return fail(error_at_next("invalid number"));
        }
    } else {
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
        while (m_pos < m_text.size() && is_digit(m_text[m_pos])) {
            const auto digit = static_cast<std::uint64_t>(m_text[m_pos] - '0');
            // Tests before multiplying, because unsigned arithmetic would wrap silently. The
            // maximum is 18446744073709551615, so once 1844674407370955161 has been gathered a
            // further 5 still fits and a 6 does not.
            if (!overflowed &&
                (significand > kMax / 10 || (significand == kMax / 10 && digit > kMax % 10))) {
                overflowed = true;
            }
            // After an overflow the significand is stale, but the loop keeps going so that the
            // remaining digits are still consumed. The number then becomes a float read from its
            // text.
            if (!overflowed) significand = significand * 10 + digit;
            ++m_pos;
        }
    }

    bool is_float = overflowed;
    if (m_pos < m_text.size() && m_text[m_pos] == '.') {
        is_float = true;
        ++m_pos;
        if (m_pos >= m_text.size()) return fail(error_at_next("EOF while parsing a value"));
        if (!is_digit(m_text[m_pos])) return fail(error_at_next("invalid number"));
        while (m_pos < m_text.size() && is_digit(m_text[m_pos])) ++m_pos;
    }
    if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
        is_float = true;
        ++m_pos;
        if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) ++m_pos;
        if (m_pos >= m_text.size()) return fail(error_here("EOF while parsing a value"));
        // Taken before the test, so error_here stands on the offending character. At least one
        // digit is required after the optional sign.
        if (!is_digit(m_text[m_pos++])) return fail(error_here("invalid number"));
        while (m_pos < m_text.size() && is_digit(m_text[m_pos])) ++m_pos;
    }

    JsonNumber number;
    if (!is_float) {
        if (!negative) {
            number.kind = JsonNumber::Kind::unsigned_int;
            number.unsigned_value = significand;
            return number;
        }
        // The magnitude of the smallest signed 64-bit integer, one more than the largest positive
        // one. It gets its own branch below because casting it to int64_t and negating would
        // overflow.
        constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
        if (significand != 0 && significand <= kMinMagnitude) {
            number.kind = JsonNumber::Kind::negative_int;
            number.signed_value = significand == kMinMagnitude
                                      ? std::numeric_limits<std::int64_t>::min()
                                      : -static_cast<std::int64_t>(significand);
            return number;
        }
        // -0 and integers below the signed 64-bit range are floats.
    }

    // Covers the sign, fraction and exponent. std::from_chars reads a leading minus and ignores
    // the locale, so the decimal point is a dot on every system.
    const std::string_view digits = m_text.substr(start, m_pos - start);
    number.kind = JsonNumber::Kind::floating;
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    // This one error code stands for both too large and too small, and `value` is left unchanged,
    // so the text has to tell which it was. "1e400" has magnitude 1 plus exponent 400 and is
    // refused. "0.001e-400" has magnitude -2 plus exponent -400 and becomes zero.
    if (error == std::errc::result_out_of_range) {
        // Tell overflow from underflow by the decimal magnitude of the first significant digit.
        std::string_view body = digits.substr(negative ? 1 : 0);
        const std::size_t exponent_at = body.find_first_of("eE");
        const std::string_view mantissa = body.substr(0, exponent_at);
        long long exponent = 0;
        if (exponent_at != std::string_view::npos) {
            std::string_view text = body.substr(exponent_at + 1);
            bool exponent_negative = false;
            if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
                exponent_negative = text[0] == '-';
                text.remove_prefix(1);
            }
            for (char c : text) {
                // Stops growing at ten digits, so an absurdly long exponent cannot overflow the
                // long long while its sign still decides the outcome.
                if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
            }
            if (exponent_negative) exponent = -exponent;
        }
        const std::size_t point = mantissa.find('.');
        const std::string_view whole = mantissa.substr(0, point);
        const std::size_t first_nonzero = whole.find_first_not_of('0');
        long long magnitude = 0;
        if (first_nonzero != std::string_view::npos) {
            // Counts the whole digits from the first nonzero one: "123" gives 3. Without one, the
            // zeros directly after the point count negatively: "0.001" gives -2.
            magnitude = static_cast<long long>(whole.size() - first_nonzero);
        } else if (point != std::string_view::npos) {
            const std::string_view fraction = mantissa.substr(point + 1);
            const std::size_t nonzero = fraction.find_first_not_of('0');
            magnitude = -static_cast<long long>(nonzero == std::string_view::npos ? 0 : nonzero);
        }
        if (magnitude + exponent > 0) return fail(error_here("number out of range"));
        // Too small for a double becomes zero and keeps its sign, so "-1e-400" reads as -0.0.
        value = negative ? -0.0 : 0.0;
    } else if (error != std::errc()) {
        return fail(error_here("invalid number"));
    }
    number.float_value = value;
    return number;
}

// Literals, strings and numbers are consumed, while for an array or object the cursor stays on the
// opening bracket. A caller that positions its error with error_here therefore points at the end
// of a scalar, but just before a container.
Result<std::string> JsonTextReader::describe_next_unexpected() {
    const auto next = peek_after_whitespace();
    if (!next) return fail(error_at_next("EOF while parsing a value"));
    switch (*next) {
        case 'n':
        case 't':
        case 'f': {
            ORVANE_TRY(literal, parse_literal());
            return describe_found_value(literal);
        }
        case '"': {
            std::string text;
            ORVANE_TRY_STATUS(parse_string(text));
            return describe_found_string(text);
        }
        case '[':
            return std::string("sequence");
        case '{':
            return std::string("map");
        default:
            if (*next == '-' || is_digit(*next)) {
                ORVANE_TRY(number, parse_number());
                return describe_found_number(number);
            }
            return fail(error_at_next("expected value"));
    }
}

// The closing brace is tested first, so "{}" and the end after a member both give none. In
// {"a":1,} the second call takes the comma, then meets the brace and reports the trailing comma.
// After a key is returned, the caller must run expect_colon and read the value before calling
// again.
Result<std::optional<std::string>> JsonTextReader::next_key(bool& first) {
    auto c = peek_after_whitespace();
    if (c && *c == '}') return std::optional<std::string>();
    // A comma counts as a separator only after a member. In "{,", it falls through to the key test
    // and fails there as "key must be a string".
    if (c && *c == ',' && !first) {
        eat();
        c = peek_after_whitespace();
    } else if (c) {
        if (!first) return fail(error_at_next("expected `,` or `}`"));
    } else {
        return fail(error_at_next("EOF while parsing an object"));
    }
    first = false;
    // Reached only when the text ends after a comma; an end directly after "{" or a member was
    // reported above with the other wording.
    if (!c) return fail(error_at_next("EOF while parsing a value"));
    if (*c == '}') return fail(error_at_next("trailing comma"));
    if (*c != '"') return fail(error_at_next("key must be a string"));
    std::string key;
    ORVANE_TRY_STATUS(parse_string(key));
    return std::optional<std::string>(std::move(key));
}

Status JsonTextReader::expect_colon() {
    const auto c = peek_after_whitespace();
    if (!c) return fail(error_at_next("EOF while parsing an object"));
    if (*c != ':') return fail(error_at_next("expected `:`"));
    eat();
    return {};
}

// Works like next_key, but does not look at what the element is. For "[," it returns true and
// leaves the comma to be refused by whatever reads the value.
Result<bool> JsonTextReader::has_next_element(bool& first) {
    auto c = peek_after_whitespace();
    if (c && *c == ']') return false;
    if (c && *c == ',' && !first) {
        eat();
        c = peek_after_whitespace();
    } else if (c) {
        if (!first) return fail(error_at_next("expected `,` or `]`"));
    } else {
        return fail(error_at_next("EOF while parsing a list"));
    }
    first = false;
    if (!c) return fail(error_at_next("EOF while parsing a value"));
    if (*c == ']') return fail(error_at_next("trailing comma"));
    return true;
}

Status JsonTextReader::end_record_array() {
    const auto c = peek_after_whitespace();
    if (!c) return fail(error_at_next("EOF while parsing a list"));
    if (*c == ']') {
        eat();
        return {};
    }
    if (*c == ',') {
        eat();
        // Moves past whitespace as well, so the error below lands on the extra element and not on
        // the comma before it.
        const auto next = peek_after_whitespace();
        if (next && *next == ']') return fail(error_at_next("trailing comma"));
    }
    return fail(error_at_next("trailing characters"));
}

// Not const, unlike the other error helpers: it moves the cursor, so it belongs at the point where
// reading is given up.
std::string JsonTextReader::record_error(char closer, std::string_view cause) {
    const auto c = peek_after_whitespace();
    if (c && *c == closer) eat();
    return error_here(cause);
}

Result<nlohmann::json> JsonTextReader::parse_value(DuplicateKeys duplicates) {
    return walk_value(Walk::build, duplicates);
}

Status JsonTextReader::skip_value() {
    // The duplicate policy has no effect here or in check_value, since walk_value compares keys
    // only while building.
    ORVANE_TRY_STATUS(walk_value(Walk::skip, DuplicateKeys::keep_last));
    return {};
}

Status JsonTextReader::check_value() {
    ORVANE_TRY_STATUS(walk_value(Walk::check, DuplicateKeys::keep_last));
    return {};
}

// Walks one value with an explicit stack, so that deep nesting in outside input costs heap,
// not native stack. Only `Walk::build` keeps what it reads; `Walk::skip` has no nesting limit.
Result<nlohmann::json> JsonTextReader::walk_value(Walk walk, DuplicateKeys duplicates) {
    // One open array or object. `first` is the state that next_key or has_next_element keeps
    // between calls, and `key` holds the name of the member whose value is being read. `value`
    // stays null unless the walk builds.
    struct Frame {
        bool object = false;
        bool first = true;
        nlohmann::json value;
        std::string key;
    };
    const bool build = walk == Walk::build;
    const bool limited = walk != Walk::skip;
    std::vector<Frame> stack;
    // Carries each finished value, whether a scalar or a closed container, to the container that
    // encloses it.
    nlohmann::json scalar;

    while (true) {
        // A value starts here.
        const auto next = peek_after_whitespace();
        if (!next) return fail(error_at_next("EOF while parsing a value"));
        bool have_value = true;
        switch (*next) {
            case '[':
            case '{': {
                if (limited) {
                    // Must come before eat(), so that the recursion error stands on the bracket
                    // that would open one level too many.
                    ORVANE_TRY_STATUS(enter_level());
                }
                eat();
                Frame frame;
                frame.object = *next == '{';
                if (build)
                    frame.value = frame.object ? nlohmann::json::object() : nlohmann::json::array();
                stack.push_back(std::move(frame));
                // A container just opened has nothing to hand over yet; the loop below goes
                // straight to looking for its first member or element, which also handles "[]" and
                // "{}".
                have_value = false;
                break;
            }
            case 'n':
            case 't':
            case 'f': {
                ORVANE_TRY(literal, parse_literal());
                scalar = literal;
                break;
            }
            case '"': {
                if (build) {
                    std::string text;
                    ORVANE_TRY_STATUS(parse_string(text));
                    scalar = std::move(text);
                } else {
                    // Still checks escapes and UTF-8, but allocates nothing for the text.
                    ORVANE_TRY_STATUS(parse_string_into(nullptr));
                }
                break;
            }
            default: {
                if (*next != '-' && !is_digit(*next)) return fail(error_at_next("expected value"));
                ORVANE_TRY(number, parse_number());
                switch (number.kind) {
                    case JsonNumber::Kind::unsigned_int:
                        scalar = number.unsigned_value;
                        break;
                    case JsonNumber::Kind::negative_int:
                        scalar = number.signed_value;
                        break;
                    case JsonNumber::Kind::floating:
                        scalar = number.float_value;
                        break;
                }
            }
        }

        // Hand finished values to their containers and find where the next value starts.
        while (true) {
            if (have_value) {
                // No container is open, so the value just finished is the whole one. The checking
                // and skipping walks return null, as their callers look only at success or
                // failure.
                if (stack.empty()) return build ? std::move(scalar) : nlohmann::json();
                Frame& top = stack.back();
                if (build) {
                    if (top.object) {
                        // Replaces the value of a key already present, which gives keep_last its
                        // meaning; under refuse a repeated key has failed before its value was
                        // read.
                        top.value.get_ref<nlohmann::json::object_t&>().insert_or_assign(
                            std::move(top.key), std::move(scalar));
                    } else {
                        top.value.get_ref<nlohmann::json::array_t&>().push_back(std::move(scalar));
                    }
                }
                have_value = false;
            }
            // The stack cannot be empty here: either a container was just pushed, or the return
            // above would have been taken. The reference is fetched anew on each pass because
            // pushing and popping frames invalidates it.
            Frame& top = stack.back();
            bool more = false;
            if (top.object) {
                ORVANE_TRY(key, next_key(top.first));
                if (key) {
                    if (build && duplicates == DuplicateKeys::refuse && top.value.contains(*key)) {
                        // The key has been read but not its colon, so the error stands on its
                        // closing quote: {"a":1,"a":2} fails at column 10.
                        return fail(error_here("duplicate field `" + *key + "`"));
                    }
                    ORVANE_TRY_STATUS(expect_colon());
                    top.key = std::move(*key);
                    more = true;
                }
            } else {
                ORVANE_TRY(element, has_next_element(top.first));
                more = element;
            }
            if (more) break;  // the next member's or element's value starts
            eat();            // the closing bracket
            // Pairs with enter_level at the opening bracket, so the limit counts levels open at
            // once and not containers in total.
            if (limited) leave_level();
            // Has to happen before pop_back, which destroys the frame that `top` refers to.
            scalar = std::move(top.value);
            stack.pop_back();
            have_value = true;
        }
    }
}

// Call it after the value has been read, since the first character that is not whitespace counts
// as an error.
Status JsonTextReader::finish() {
    if (peek_after_whitespace()) return fail(error_at_next("trailing characters"));
    return {};
}

// A complete value is not enough: "1 2" parses the 1 and then fails in finish() at column 3, and
// the value already built is dropped.
Result<nlohmann::json> parse_json_text(std::string_view text, DuplicateKeys duplicates) {
    JsonTextReader reader(text);
    ORVANE_TRY(value, reader.parse_value(duplicates));
    ORVANE_TRY_STATUS(reader.finish());
    return value;
}

}  // namespace orvane
