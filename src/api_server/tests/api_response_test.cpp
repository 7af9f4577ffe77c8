// The answer helpers: envelopes, the store-error mapping, decoding and flags.
#include "api_server/api_response.h"

#include <gtest/gtest.h>

#include "records/json_text.h"

namespace orvane {
namespace {

// Checks the helpers that build answers and decode request text, calling them directly without a
// server. Envelopes are compared as serialized text, so key order and spacing are part of what is
// expected, while store errors are compared by status, code and message. The decoding and flag
// cases show that malformed input is passed through or read as false and does not fail.
TEST(ApiResponse, EnvelopesAreCompactWithKeysInByteOrder) {
    EXPECT_EQ(write_json_compact(ok_response(201, {{"b", 1}, {"a", 2}}, true).body),
              R"({"data":{"a":2,"b":1},"ok":true})");
    const ApiResponse error = error_response(401, "UNAUTHORIZED", "no");
    EXPECT_EQ(write_json_compact(error.body),
              R"({"error":{"code":"UNAUTHORIZED","message":"no"},"ok":false})");
    EXPECT_FALSE(error.changed);
}

// The kind picks the answer; the words never do.
TEST(ApiResponse, StoreErrorsMapByTheirKind) {
    // An error built without a kind gets 500, even if its text says "not found", as the last row
    // shows.
    const std::vector<std::tuple<Error, int, std::string>> cases = {
        {Error("task not found (x): Query returned no rows", ErrorKind::not_found), 404,
         "NOT_FOUND"},
        {Error("任务标题不能为空", ErrorKind::invalid_input), 400, "BAD_REQUEST"},
        {Error("db lock poisoned", ErrorKind::lock_poisoned), 500, "INTERNAL_ERROR"},
        {Error("read task: disk I/O error"), 500, "INTERNAL_ERROR"},
        {Error("window `x` not found"), 500, "INTERNAL_ERROR"}};
    for (const auto& [error, status, code] : cases) {
        const ApiResponse answer = db_error_response(error);
        EXPECT_EQ(answer.status, status) << error;
        EXPECT_EQ(answer.body["error"]["code"], code) << error;
        EXPECT_EQ(answer.body["error"]["message"], std::string(error));
    }
}

TEST(ApiResponse, PercentDecoding) {
    EXPECT_EQ(percent_decode("a%2Fb+c", PlusAsSpace::yes), "a/b c");
    EXPECT_EQ(percent_decode("a%2fb+c", PlusAsSpace::no), "a/b+c");
    // A percent sign without two hex digits after it stays as written, also at the end of the
    // text.
    EXPECT_EQ(percent_decode("%zz%", PlusAsSpace::yes), "%zz%");
    EXPECT_EQ(percent_decode("%4", PlusAsSpace::yes), "%4");
    EXPECT_EQ(percent_decode("%E5%AE%8C", PlusAsSpace::yes), "完");
    // The byte FF is never valid in UTF-8 and becomes U+FFFD, bytes EF BF BD. The literal is split
    // because a hex escape takes in every hex digit that follows, and "b" is one.
    EXPECT_EQ(percent_decode("a%FFb", PlusAsSpace::yes),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(ApiResponse, BooleanFlags) {
    for (const char* yes : {"1", "true", "TRUE", "tRuE"}) EXPECT_TRUE(parse_bool_flag(yes)) << yes;
    // There is no trimming, so " 1" is false, and no other number than 1 counts as true.
    for (const char* no : {"yes", "on", "", "0", "false", " 1", "2"}) {
        EXPECT_FALSE(parse_bool_flag(no)) << no;
    }
}

}  // namespace
}  // namespace orvane
