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
        std::string pretty;
        append_pretty_from_compact(pretty, text);
        EXPECT_EQ(pretty, write_json_pretty(*value)) << text;
        std::string literal;
        append_pretty_literal_from_compact(literal, text);
        std::string expected_literal;
        append_json_string(expected_literal, pretty);
        EXPECT_EQ(literal, expected_literal) << text;
        EXPECT_EQ(compact_value_end(text, 0), text.size()) << text;
    }
    const std::string deep = nested + std::string(60, ']');
    EXPECT_TRUE(is_compact_layout(deep));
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
    for (const auto& [what, text] : refused) EXPECT_FALSE(is_compact_layout(text)) << what;
}

TEST(CompactJson, MembersElementsAndScalarsReadInPlace) {
    const std::string text = R"([{"a":"x\"y\u0001","b":[1,{"c":2}],"n":-7},3,"s"])";
    ASSERT_TRUE(is_compact_layout(text));
    std::vector<std::string> elements;
    for_each_compact_element(text, [&](std::string_view e) { elements.emplace_back(e); });
    ASSERT_EQ(elements, (std::vector<std::string>{R"({"a":"x\"y\u0001","b":[1,{"c":2}],"n":-7})",
                                                  "3", R"("s")"}));
    std::vector<std::pair<std::string, std::string>> members;
    for_each_compact_member(elements[0], [&](std::string_view key, std::string_view value) {
        members.emplace_back(key, value);
    });
    EXPECT_EQ(members, (std::vector<std::pair<std::string, std::string>>{
                           {"a", R"("x\"y\u0001")"}, {"b", R"([1,{"c":2}])"}, {"n", "-7"}}));
    EXPECT_EQ(compact_string(members[0].second), std::string("x\"y\x01"));
    EXPECT_EQ(compact_string("3"), std::nullopt);
    EXPECT_EQ(compact_signed_integer("-7"), -7);
    EXPECT_EQ(compact_signed_integer("9223372036854775807"), INT64_MAX);
    for (const char* not_signed : {"9223372036854775808", "5.0", "1e+16", R"("5")", "null"})
        EXPECT_EQ(compact_signed_integer(not_signed), std::nullopt) << not_signed;
}

}  // namespace
}  // namespace orvane
