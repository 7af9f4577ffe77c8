// Text in the compact writer's layout: what is recognised as such reads and writes back byte for
// byte and re-lays as the pretty writer lays its value; everything else is left to the reader.
#include "api_client/compact_json.h"

#include <gtest/gtest.h>

#include "records/json_text.h"

namespace orvane {
namespace {

TEST(CompactJson, RecognisedTextIsExactlyWhatTheWritersMakeOfItsValue) {
    const std::string nested(60, '[');
    const std::string accepted[] = {
        "{}",
        "[]",
        "null",
        "true",
        R"("")",
        R"({"":1,"a":[],"b":{},"c":[{}]})",
        R"([0,-5,18446744073709551615,-9223372036854775808,9223372036854775808])",
        R"([1.5,1.0,-0.0,0.00001,1e+16,1.5e-7,123456789012345.6])",
        R"(["quote \" backslash \\ feeds \b\t\n\f\r \u0000\u001f DEL)"
        "\x7f"
        R"(","é 中文 😀"])",
        R"({"A":1,"B":2,"a":3,"b":{"x":[true,false,null]}})",
        R"(["a longer text read eight bytes at a time \" then more \\ and é中文 past the end"])",
        R"([{"actualSec":0,"id":"abc","subtasks":[{"completed":false,"id":"s"}],"title":"t"}])",
        // Laid out many times longer than it is, past the room made ahead.
        nested + R"({"a":"\"x\""})" + std::string(60, ']'),
    };
    for (const std::string& text : accepted) {
        ASSERT_TRUE(is_compact_layout(text)) << text;
        const auto value = parse_json_text(text);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(write_json_compact(*value), text);
        const std::string pretty = write_json_pretty(*value);
        ByteBuffer laid;
        ASSERT_TRUE(append_pretty_if_compact(laid, text, PrettyFor::text)) << text;
        EXPECT_EQ(laid.view(), pretty) << text;
        ByteBuffer literal;
        ASSERT_TRUE(append_pretty_if_compact(literal, text, PrettyFor::literal)) << text;
        std::string expected_literal;
        append_json_string(expected_literal, pretty);
        EXPECT_EQ(literal.view(), expected_literal) << text;
    }
    const std::string deep = nested + std::string(60, ']');
    EXPECT_TRUE(is_compact_layout(deep));
}

// Texts are scanned many bytes at a time and short pieces copied in fixed-size moves: an escape,
// a multi-byte character or a fault at every place in and around one such step, and keys and
// texts of every short length, are read as byte by byte.
TEST(CompactJson, EveryPlaceInAScanStepIsSeen) {
    const std::pair<std::string, bool> inserts[] = {
        {R"(\")", true},     {R"(\\)", true},    {R"(\n)", true},
        {R"(\u001f)", true}, {"\xC3\xA9", true}, {"\xF0\x9F\x98\x80", true},
        {"\x7F", true},      {"\x01", false},    {"\xC3", false},
        {R"(\/)", false},    {"\"", false},
    };
    for (std::size_t at = 0; at <= 40; ++at) {
        for (const auto& [insert, valid] : inserts) {
            const std::string body = std::string(at, 'a') + insert + std::string(40 - at, 'b');
            const std::string text =
                R"({")" + std::string(at % 20, 'k') + R"(":")" + body + R"("})";
            const std::string what = "at " + std::to_string(at) + ": " + text;
            EXPECT_EQ(is_compact_layout(text), valid) << what;
            ByteBuffer literal;
            EXPECT_EQ(append_pretty_if_compact(literal, text, PrettyFor::literal), valid) << what;
            if (!valid) continue;
            std::string expected;
            append_json_string(expected, write_json_pretty(*parse_json_text(text)));
            EXPECT_EQ(literal.view(), expected) << what;
        }
    }
    // Keys and texts of every length up to past two steps, and the text's end within a step.
    for (std::size_t length = 0; length <= 34; ++length) {
        const std::string piece(length, 'x');
        for (const std::string& text : {R"({")" + piece + R"(":")" + piece + R"("})",
                                        R"([")" + piece + R"("])", R"(")" + piece + R"(")"}) {
            ByteBuffer laid;
            ASSERT_TRUE(append_pretty_if_compact(laid, text, PrettyFor::text)) << text;
            EXPECT_EQ(laid.view(), write_json_pretty(*parse_json_text(text))) << text;
        }
    }
}

TEST(CompactJson, EverythingElseIsLeftToTheReader) {
    const std::pair<const char*, std::string> refused[] = {
        {"empty", ""},
        {"whitespace around", " {}"},
        {"whitespace inside", R"({"a": 1})"},
        {"keys out of order", R"({"b":1,"a":2})"},
        {"a repeated key", R"({"a":1,"a":2})"},
        {"a key with an escape", R"({"a\n":1})"},
        {"an escaped slash", R"("\/")"},
        {"a letter escaped", R"("\u00e9")"},
        {"upper-case hex", R"("\u001F")"},
        {"a long form of a short escape", R"("\u000a")"},
        {"a surrogate pair", R"("\ud83d\ude00")"},
        {"minus zero", "-0"},
        {"a leading zero", "01"},
        {"a plus sign", "[+1]"},
        {"a float in another layout", "1.50"},
        {"an upper-case exponent", "1E5"},
        {"an exponent the writer writes plainly", "1e2"},
        {"an integer beyond 64 bits", "18446744073709551616"},
        {"below the signed range", "-9223372036854775809"},
        {"invalid UTF-8", "\"\xC3\""},
        {"a raw control", "\"\x01\""},
        {"a raw line feed", "\"a\nb\""},
        {"a raw control deep in a long text", "\"a longer text with a control\x01 inside\""},
        {"invalid UTF-8 deep in a long text", "\"a longer text with a lone byte \xE4 inside\""},
        {"an unterminated string", R"(["a)"},
        {"a truncated list", "[1,"},
        {"a truncated object", R"({"a":1)"},
        {"a trailing comma", "[1,]"},
        {"trailing characters", "[1]x"},
        {"two values", "1 2"},
        {"a cut literal", "[tru]"},
        {"nesting deeper than the reader's limit", std::string(130, '[') + std::string(130, ']')},
    };
    for (const auto& [what, text] : refused) {
        EXPECT_FALSE(is_compact_layout(text)) << what;
        // Laying out stops at the fault and leaves what was there before.
        ByteBuffer out;
        out.append("kept");
        for (const PrettyFor kind : {PrettyFor::text, PrettyFor::terminal, PrettyFor::literal}) {
            EXPECT_FALSE(append_pretty_if_compact(out, text, kind)) << what;
            EXPECT_EQ(out.view(), "kept") << what;
        }
    }
}

// What a terminal is shown of texts that arrive in the compact layout: the controls that JSON
// escapes keep their escapes, DEL and the C1 controls get theirs, and only an escaped quote or
// backslash is unescaped.
TEST(CompactJson, TerminalTextsShowEveryControlVisibly) {
    const std::pair<std::string, std::string> literals[] = {
        {R"("plain é 中文 😀")", "plain é 中文 😀"},
        {R"("q \" b \\ s / t")", R"(q " b \ s / t)"},
        {R"("\b\t\n\f\r \u0000\u001b[2J")", R"(\b\t\n\f\r \u0000\u001b[2J)"},
        {"\"DEL \x7f C1 \xC2\x85\xC2\x9b and \xC2\xA0 no-break\"",
         R"(DEL \u007f C1 \u0085\u009b and )"
         "\xC2\xA0 no-break"},
        {R"("")", ""},
    };
    for (const auto& [literal, shown] : literals) {
        ByteBuffer out;
        append_shown_literal(out, literal);
        EXPECT_EQ(out.view(), shown) << literal;
    }
    // Indented for the terminal: the same escapes in keys and values, the layout's own line
    // feeds kept.
    const std::string text = "{\"k\x7f\":[\"v\xC2\x9b\",1]}";
    ASSERT_TRUE(is_compact_layout(text));
    ByteBuffer out;
    ASSERT_TRUE(append_pretty_if_compact(out, text, PrettyFor::terminal));
    EXPECT_EQ(out.view(), "{\n  \"k\\u007f\": [\n    \"v\\u009b\",\n    1\n  ]\n}");
    EXPECT_EQ(compact_signed_integer("-7"), -7);
    EXPECT_EQ(compact_signed_integer("9223372036854775807"), INT64_MAX);
    for (const char* not_signed : {"9223372036854775808", "5.0", "1e+16", R"("5")", "null"})
        EXPECT_EQ(compact_signed_integer(not_signed), std::nullopt) << not_signed;
}

}  // namespace
}  // namespace orvane
