// Trimming and splitting at Unicode white space, UTF-8 sequence lengths, checks and lossy
// decoding.
#include "common/unicode_text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orvane
