// Trimming and splitting at Unicode white space, UTF-8 sequence lengths, checks and lossy
// decoding.
#include "common/unicode_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane {
namespace {

TEST(UnicodeText, TrimsEveryKindOfWhiteSpace) {
    EXPECT_EQ(trim_unicode_space("\u3000 \t a b \u00a0\u2003\r\n"), "a b");
    EXPECT_EQ(trim_unicode_space("\u200b a"), "\u200b a");  // a zero-width space is no space
    EXPECT_EQ(trim_unicode_space("\xff "), "\xff");
    EXPECT_TRUE(is_blank(" \u3000\u2028"));
    EXPECT_FALSE(is_blank("."));
}

TEST(UnicodeText, SplitsAtRuns) {
    const auto words = split_unicode_space("  GET\u3000\t/x  HTTP/1.1 ");
    ASSERT_EQ(words.size(), 3U);
    EXPECT_EQ(words[0], "GET");
    EXPECT_EQ(words[1], "/x");
    EXPECT_EQ(words[2], "HTTP/1.1");
    EXPECT_TRUE(split_unicode_space(" \u3000 ").empty());
}

// The JSON reader skips -length bytes before it reports a bad sequence, so a cut-short sequence
// counts to the end and a bad continuation byte counts itself.
TEST(UnicodeText, SequenceLengthCountsUpToTheOffendingByte) {
    struct Case {
        const char* bytes;
        int length;
    };
    for (const auto& [bytes, length] : {Case{"\xe4\xb8\xad", 3}, Case{"\xf0\x9f\x98\x80!", 4},
                                        Case{"\xff", -1}, Case{"\x80z", -1}, Case{"\xe5\xae", -2},
                                        Case{"\xe5"
                                             "A",
                                             -2},
                                        Case{"\xe5\xae"
                                             "A",
                                             -3},
                                        Case{"\xed\xa0\x80", -2}, Case{"\xf4\x90", -2}}) {
        EXPECT_EQ(utf8_sequence_length(bytes), length) << ::testing::PrintToString(bytes);
    }
}

TEST(UnicodeText, Utf8CheckAndLossyDecoding) {
    EXPECT_TRUE(is_valid_utf8("完成 ok \xf0\x9f\x98\x80"));
    for (const char* bad : {"\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << ::testing::PrintToString(bad);
    }
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(utf8_lossy("a\xe5\xae"
                         "b"),
              "a" + replacement + "b");  // one cut sequence
    EXPECT_EQ(utf8_lossy("\xc0\xaf"), replacement + replacement);
    EXPECT_EQ(ascii_lower("ÄbC"), "Äbc");
    EXPECT_TRUE(ascii_iequals("BeArEr", "bearer"));
}

TEST(UnicodeText, DecodesOneStepAndAppendsItBack) {
    const std::string text = "a\xc3\xa4\xe5\xae\x8c\xf0\x9f\x98\x80";  // a ä 完 😀
    std::string rebuilt;
    std::vector<char32_t> code_points;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Step step = decode_utf8_at(text, pos);
        ASSERT_TRUE(step.valid);
        code_points.push_back(step.code_point);
        append_utf8(rebuilt, step.code_point);
        pos += step.length;
    }
    EXPECT_EQ(code_points, (std::vector<char32_t>{U'a', 0xE4, 0x5B8C, 0x1F600}));
    EXPECT_EQ(rebuilt, text);
    // An ill-formed part is reported with its length, so callers can pass it through.
    const Utf8Step cut = decode_utf8_at(
        "\xe5\xae"
        "b",
        0);
    EXPECT_FALSE(cut.valid);
    EXPECT_EQ(cut.length, 2u);
    const Utf8Step overlong = decode_utf8_at("\xc0\xaf", 0);
    EXPECT_FALSE(overlong.valid);
    EXPECT_EQ(overlong.length, 1u);
}

}  // namespace
}  // namespace orvane
