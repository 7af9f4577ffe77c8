// The JSON text reader's error texts and positions, and the writers' layout of values.
#include "records/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orvane {
namespace {

using nlohmann::json;

// Fixes the observable behaviour of the JSON text layer: which texts parse, what error and
// position the others give, how numbers are typed, and how values are laid out when written. The
// syntax errors are a table of text and expected error, run through one parameterized test, so a
// new error case needs only a new row. The remaining tests call the parser or the writers directly
// and compare whole strings, so a change of one byte in an error or in the layout fails here.
struct ParseErrorCase {
    std::string text;
    std::string error;
};

class ParseJsonTextErrors : public ::testing::TestWithParam<ParseErrorCase> {};

TEST_P(ParseJsonTextErrors, GivesTheTextAndPosition) {
    const auto result = parse_json_text(GetParam().text);
    // Stops at once if the text parsed, because reading the error below requires a failed result.
    ASSERT_FALSE(result.has_value()) << GetParam().text;
    EXPECT_EQ(result.error(), GetParam().error) << GetParam().text;
}

// Columns count bytes from 1 and start again on each line. In the last row the character between
// the quotes takes three bytes, which puts `x` at column 8. Input that ends early reports the last
// byte read, so empty text gives column 0. Bad UTF-8 is reported at the byte that breaks the
// sequence: \xED may begin a character, but \xA0 may not follow it, hence column 3. A number out
// of range is reported at its end.
INSTANTIATE_TEST_SUITE_P(
    Syntax, ParseJsonTextErrors,
    ::testing::Values(
        ParseErrorCase{"", "EOF while parsing a value at line 1 column 0"},
        ParseErrorCase{"   ", "EOF while parsing a value at line 1 column 3"},
        ParseErrorCase{"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        ParseErrorCase{"{} x", "trailing characters at line 1 column 4"},
        ParseErrorCase{"[1 2]", "expected `,` or `]` at line 1 column 4"},
        ParseErrorCase{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        ParseErrorCase{"{\"a\" 1}", "expected `:` at line 1 column 6"},
        ParseErrorCase{"{1:2}", "key must be a string at line 1 column 2"},
        ParseErrorCase{"[1,]", "trailing comma at line 1 column 4"},
        ParseErrorCase{"{\"a\":1,}", "trailing comma at line 1 column 8"},
        ParseErrorCase{"[1", "EOF while parsing a list at line 1 column 2"},
        ParseErrorCase{"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        ParseErrorCase{"\"ab", "EOF while parsing a string at line 1 column 3"},
        ParseErrorCase{"[1,", "EOF while parsing a value at line 1 column 3"},
        ParseErrorCase{"tru", "EOF while parsing a value at line 1 column 3"},
        ParseErrorCase{"nul!", "expected ident at line 1 column 4"},
        ParseErrorCase{"\"a\tb\"",
                       "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                       "column 3"},
        ParseErrorCase{"\"\\x\"", "invalid escape at line 1 column 3"},
        ParseErrorCase{"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        ParseErrorCase{"\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
        ParseErrorCase{"\"a\xFF\"", "invalid unicode code point at line 1 column 3"},
        ParseErrorCase{"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 3"},
        ParseErrorCase{"-", "EOF while parsing a value at line 1 column 1"},
        ParseErrorCase{"-x", "invalid number at line 1 column 2"},
        ParseErrorCase{"01", "invalid number at line 1 column 2"},
        ParseErrorCase{"1.", "EOF while parsing a value at line 1 column 2"},
        ParseErrorCase{"1.e5", "invalid number at line 1 column 3"},
        ParseErrorCase{"1e", "EOF while parsing a value at line 1 column 2"},
        ParseErrorCase{"1e+x", "invalid number at line 1 column 4"},
        ParseErrorCase{"1e400", "number out of range at line 1 column 5"},
        ParseErrorCase{"+1", "expected value at line 1 column 1"},
        ParseErrorCase{"{\"id\":\"a\",\"id\":\"b\"}", "duplicate field `id` at line 1 column 14"},
        ParseErrorCase{"[\n  1,\n  x]", "expected value at line 3 column 3"},
        ParseErrorCase{"[\"\xE4\xB8\xAD\" x]", "expected `,` or `]` at line 1 column 8"}));

TEST(ParseJsonText, NestingStopsAtTheHundredAndTwentyEighthLevel) {
    // 127 open levels are the most that pass; the bracket that would open the 128th is the one
    // reported, at column 128.
    const std::string ok = std::string(127, '[') + std::string(127, ']');
    EXPECT_TRUE(parse_json_text(ok).has_value());
    const std::string deep = std::string(128, '[') + std::string(128, ']');
    EXPECT_EQ(parse_json_text(deep).error(), "recursion limit exceeded at line 1 column 128");
    // Far deeper input fails the same way without exhausting the native stack.
    const std::string huge = std::string(1'000'000, '[');
    EXPECT_EQ(parse_json_text(huge).error(), "recursion limit exceeded at line 1 column 128");
}

TEST(ParseJsonText, NumberKinds) {
    // Integers stay integers only while they fit in 64 bits: 18446744073709551615 is the largest
    // unsigned value and -9223372036854775808 the smallest signed one. One step beyond either
    // becomes a double. -0 is also a double, since an integer could not keep the sign. 1e-400
    // underflows quietly to zero, while 1e400 in the table above is an error.
    const auto value = parse_json_text(
        "[0,18446744073709551615,-9223372036854775808,-0,1.0,1e3,18446744073709551616,"
        "-9223372036854775809,1e-400]");
    ASSERT_TRUE(value.has_value()) << value.error();
    const json& v = *value;
    EXPECT_TRUE(v[0].is_number_unsigned());
    EXPECT_EQ(v[1].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(v[2].is_number_integer() && !v[2].is_number_unsigned());
    EXPECT_EQ(v[2].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    for (int i : {3, 4, 5, 6, 7, 8}) EXPECT_TRUE(v[i].is_number_float()) << i;
    EXPECT_TRUE(std::signbit(v[3].get<double>()));
    EXPECT_EQ(v[5].get<double>(), 1000.0);
    EXPECT_EQ(v[6].get<double>(), 18446744073709551616.0);
    EXPECT_EQ(v[8].get<double>(), 0.0);
}

TEST(ParseJsonText, StringsAndDuplicates) {
    const auto value = parse_json_text(R"({"a\u0062":"\ud83d\ude00\n\/","z":[]})");
    ASSERT_TRUE(value.has_value()) << value.error();
    EXPECT_EQ((*value)["ab"], "\xF0\x9F\x98\x80\n/");
    // A repeated key is an error by default, as in the table above; with keep_last the later value
    // replaces the earlier one.
    const auto last = parse_json_text(R"({"a":1,"a":2})", DuplicateKeys::keep_last);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ((*last)["a"], 2);
}

TEST(WriteJson, FloatLayout) {
    // Whole numbers keep `.0`, so they read back as floats. Plain digits are used up to 1e15 and
    // down to 0.00001; 1e16 and 0.000001 switch to an exponent, which has a plus sign when
    // positive. NaN and infinity have no JSON form and become null.
    const std::pair<double, std::string> cases[] = {
        {0.92, "0.92"},
        {1.0, "1.0"},
        {480.0, "480.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {123.456, "123.456"},
        {-2.5, "-2.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_json_float(value), text) << text;
}

TEST(WriteJson, CompactValueHasByteOrderKeysAndEscapes) {
    // Keys sort by byte, so `B` (0x42) comes before `a` (0x61). The quote and control characters
    // below 0x20 are escaped, while the slash, 0x7F and non-ASCII text pass through as they are.
    json value = {{"b", 1}, {"B", -2}, {"a", json::array()}, {"ab", "\n\x1b/\xE4\xB8\xAD\x7f\""}};
    EXPECT_EQ(write_json_compact(value),
              "{\"B\":-2,\"a\":[],\"ab\":\"\\n\\u001b/\xE4\xB8\xAD\x7f\\\"\",\"b\":1}");
    // Bytes that are not UTF-8 do not stop the writer.
    EXPECT_EQ(write_json_compact(json(std::string("a\xFFz"))), "\"a\xEF\xBF\xBDz\"");
}

TEST(WriteJson, PrettyLayout) {
    // In these initializer lists `{1, 2}` becomes an array, but a list of pairs that start with a
    // string becomes an object. Empty arrays and objects stay on one line, and no newline follows
    // the last brace.
    json value = {{"list", {1, 2}},
                  {"empty", json::array()},
                  {"obj", json::object()},
                  {"nested", {{"x", 1.0}}}};
    EXPECT_EQ(write_json_pretty(value),
              "{\n  \"empty\": [],\n  \"list\": [\n    1,\n    2\n  ],\n  \"nested\": {\n"
              "    \"x\": 1.0\n  },\n  \"obj\": {}\n}");
}

TEST(WriteJson, DeepValuesRoundTrip) {
    // 127 levels is the deepest text the parser accepts, so this covers the writer for any nesting
    // that can come from parsed input.
    const std::string deep = std::string(127, '[') + std::string(127, ']');
    EXPECT_EQ(write_json_compact(*parse_json_text(deep)), deep);
}

}  // namespace
}  // namespace orvane
