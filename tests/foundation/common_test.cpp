/*
 * Exercises the small shared helpers, mostly by how a failure travels through them. An exception
 * in background work reaches a handler as text, one in a guarded callback becomes a return value,
 * and one that leaves a held lock makes later locking fail. The TRY macros end a function early
 * with the error they were given. Digests, Base64, the data directory order and the version
 * constants are checked against fixed values.
 */
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <stdexcept>

#include "common/background.h"
#include "common/callback_guard.h"
#include "common/data_dir.h"
#include "common/sha256.h"
#include "config/identity.h"
#include "support/env.h"

namespace orvane {
namespace {

// Writes the high half of each byte first, so 0xba becomes "ba" and 32 bytes give 64 characters.
std::string hex(const std::array<std::uint8_t, 32>& digest) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto byte : digest) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// What escapes background work is reported and handed on; work that ends well hands on nothing.
TEST(Background, AnEscapeFromTheWorkReachesItsHandlerAndThePassingWorkNone) {
    for (bool throws : {true, false}) {
        // A promise takes a value only once, so each round has its own. The throw comes before
        // set_value, which leaves the promise for the handler to fill.
        std::promise<std::string> outcome;
        ASSERT_TRUE(start_background(
            "test work",
            [&outcome, throws] {
                if (throws) throw std::runtime_error("no room");
                outcome.set_value("done");
            },
            [&outcome](const std::string& error) { outcome.set_value("escaped: " + error); }));
        auto future = outcome.get_future();
        // The time limit turns an outcome that never arrives into a failed test, where a plain
        // get() would wait forever.
        ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(future.get(), throws ? "escaped: no room" : "done");
    }
}

// One path for each kind of ending: negative throws a standard exception, zero throws a plain int,
// positive returns twice the value.
int callback_that_throws(int value) {
    if (value < 0) throw std::invalid_argument("negative");
    if (value == 0) throw 0;  // not a std::exception
    return value * 2;
}

TEST(CallbackGuard, AnExceptionStopsAtTheGuardAndTheCallbackReturnsItsDefault) {
    // Both kinds of throw end as 0, the default int, while 21 passes through as 42.
    auto callback = guarded<callback_that_throws>;
    EXPECT_EQ(callback(21), 42);
    EXPECT_EQ(callback(-1), 0);
    EXPECT_EQ(callback(0), 0);
    // Here the caller names the fallback, so 7 comes back in place of 0.
    EXPECT_EQ(guard_callback(7, []() -> int { throw std::runtime_error("x"); }), 7);
    bool ran = false;
    // A callback without a result has nothing to compare, so the flag shows that its body ran up
    // to the throw.
    guard_callback([&ran] {
        ran = true;
        throw std::runtime_error("y");
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(escaped_text(std::make_exception_ptr(std::runtime_error("z"))), "z");
    EXPECT_EQ(escaped_text(std::make_exception_ptr(5)), "unknown exception");
}

// The 56-byte text needs a second block, since 56 bytes, a padding byte and the 8-byte length
// exceed 64; 1000 bytes span many blocks.
TEST(Sha256, KnownVectors) {
    EXPECT_EQ(hex(sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(sha256(std::string(1000, 'a'))),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    // One, two and three input bytes cover two, one and no padding characters.
    EXPECT_EQ(base64_encode("f"), "Zg==");
    EXPECT_EQ(base64_encode("fo"), "Zm8=");
    EXPECT_EQ(base64_encode("foo"), "Zm9v");
    // The source form encodes the raw digest bytes, not their hex text, and includes the single
    // quotes a policy needs.
    EXPECT_EQ(sha256_hash_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

using testing::env_of;

// APPDATA wins over XDG_DATA_HOME, which wins over HOME. A variable set to empty counts as unset,
// and with none of them there is no directory.
TEST(DataDir, ResolutionOrder) {
    EXPECT_EQ(*app_data_dir(env_of({{"APPDATA", "/a"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}})),
              "/a/com.velloran.desktop");
    EXPECT_EQ(*app_data_dir(env_of({{"APPDATA", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}})),
              "/x/com.velloran.desktop");
    EXPECT_EQ(*app_data_dir(env_of({{"XDG_DATA_HOME", ""}, {"HOME", "/h"}})),
              "/h/.local/share/com.velloran.desktop");
    EXPECT_FALSE(app_data_dir(env_of({})));
    // The override is used as it stands, with no application folder appended.
    EXPECT_EQ(*client_data_dir(env_of({{"ORVANE_DATA_DIR", "/d"}, {"HOME", "/h"}})), "/d");
    EXPECT_EQ(*client_data_dir(env_of({{"ORVANE_DATA_DIR", ""}, {"HOME", "/h"}})),
              "/h/.local/share/com.velloran.desktop");
    // The desktop application does not read ORVANE_DATA_DIR.
    EXPECT_EQ(*app_data_dir(env_of({{"ORVANE_DATA_DIR", "/d"}, {"HOME", "/h"}})),
              "/h/.local/share/com.velloran.desktop");
}

// The identifier and the version text are seen where they are used: the data directory above, the
// health route's and the discovery file's "version".
TEST(Identity, VersionPartsMatchTheVersionTextAndIconMetric) {
    // Ties the three numbers to the version text, so changing one without the other fails.
    EXPECT_EQ(std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
                  std::to_string(kVersionPatch),
              kVersion);
    // Zero and negative metrics fall back to 32; a positive one is kept.
    EXPECT_EQ(large_icon_size(0), 32);
    EXPECT_EQ(large_icon_size(-5), 32);
    EXPECT_EQ(large_icon_size(48), 48);
}

}  // namespace
}  // namespace orvane

#include <stdexcept>

#include "common/guarded.h"

namespace orvane {
namespace {

TEST(Guarded, PoisonedByAnExceptionLeavingTheLock) {
    Guarded<int> value("db lock poisoned", 1);
    {
        // The block releases this lock before the checks below; leaving it normally does not
        // poison the value.
        auto lock = value.lock();
        ASSERT_TRUE(lock);
        **lock = 2;
    }
    EXPECT_FALSE(value.poisoned());
    try {
        // The throw unwinds through this scope while the lock is held, and that is what poisons
        // the value.
        auto lock = value.lock();
        **lock = 3;
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(value.poisoned());
    // Poisoning outlasts the caught exception: locking now yields the text given to the
    // constructor instead of access.
    auto again = value.lock();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "db lock poisoned");
}

}  // namespace
}  // namespace orvane

#include "common/try.h"

namespace orvane {
namespace {

Result<int> parsed(bool ok, ErrorKind kind = ErrorKind::internal) {
    if (!ok) return fail(kind, "bad number");
    return 20;
}

Status checked(bool ok) {
    if (!ok) return fail(ErrorKind::not_found, "no such row");
    return {};
}

// On success the macro binds value to 20 and the result is 40; on failure the function returns
// there and the multiplication is never reached.
Result<int> doubled(bool ok, ErrorKind kind) {
    ORVANE_TRY(value, parsed(ok, kind));
    return value * 2;
}

// A failed first check returns its not_found error before the second macro runs.
Result<int> after_check(bool ok) {
    ORVANE_TRY_STATUS(checked(ok));
    ORVANE_TRY_STATUS(parsed(true));  // a Result whose value is not needed
    return 1;
}

TEST(Try, PassesTheValueOnOrEndsWithTheSameErrorAndKind) {
    EXPECT_EQ(doubled(true, ErrorKind::internal), 40);
    // invalid_input differs from the default kind of parsed(), so a kind lost on the way would
    // show.
    auto refused = doubled(false, ErrorKind::invalid_input);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "bad number");
    EXPECT_EQ(refused.error().kind(), ErrorKind::invalid_input);

    EXPECT_EQ(after_check(true), 1);
    auto missing = after_check(false);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "no such row");
    EXPECT_EQ(missing.error().kind(), ErrorKind::not_found);
}

}  // namespace
}  // namespace orvane
