// The settings row: defaults, normalisation on save, the local API token and the rollover hour.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "db/tests/store_fixture.h"

namespace orvane {
namespace {

// Drives the persisted settings through a fresh store per test and compares what the API returns
// with the raw text in the table. Saving is the step that normalises; reading hands back what the
// row holds, and a row that cannot be read gives an error. stored_row and write_row go round the
// API with plain SQL, so a test can prove that a call wrote nothing or plant values that a save
// would have changed. The token tests rely on the same split between saved and merely read values.
std::optional<std::string> stored_row(const Database& db) {
    auto query = sql::Statement::prepare(db.connection(),
                                         "SELECT value FROM settings WHERE key = 'app_settings'");
    // No row gives nullopt, which keeps a missing row distinct from one holding empty text.
    if (!query->step().value()) return std::nullopt;
    return query->text(0).value();
}

// Replaces the row or creates it, with no normalisation on the way. ASSERT_TRUE leaves only this
// helper, so after a failed write the calling test is marked failed but runs on.
void write_row(Database& db, const std::string& value) {
    ASSERT_TRUE(sql::execute(
        db.connection(), "INSERT OR REPLACE INTO settings (key, value) VALUES ('app_settings', ?1)",
        value));
}

// Defaults are supplied on read without being stored: the row is still absent after get_settings,
// and the rollover hour is 4 with nothing to read it from.
TEST(SettingsRow, FreshStoreReadsDefaultsAndWritesNothing) {
    StoreFixture store;
    auto settings = store.db.get_settings();
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(*settings, settings_default());
    EXPECT_EQ(stored_row(store.db), std::nullopt);
    EXPECT_EQ(store.db.rollover_hour(), 4u);
}

TEST(SettingsRow, SaveNormalisesBoundsAndWords) {
    struct Case {
        const char* what;
        // Plain function pointers suffice because the lambdas capture nothing; a check that needs
        // a default calls settings_default() itself.
        void (*change)(Settings&);
        void (*check)(const Settings&);
    };
    // Numbers out of range move to the nearest bound: opacity 0.2 becomes 0.35, capacity 1000
    // becomes 720, rollover hour 9 becomes 6. NaN has no nearest bound and takes the default.
    // Words must match exactly, so "MANUAL" and "capsule " with its trailing blank fall back to
    // "smart" and "panel".
    const std::vector<Case> cases{
        {"opacity low", [](Settings& s) { s.opacity = 0.2; },
         [](const Settings& s) { EXPECT_EQ(s.opacity, 0.35); }},
        {"opacity high", [](Settings& s) { s.opacity = 1.5; },
         [](const Settings& s) { EXPECT_EQ(s.opacity, 1.0); }},
        {"opacity not a number", [](Settings& s) { s.opacity = std::nan(""); },
         [](const Settings& s) { EXPECT_EQ(s.opacity, settings_default().opacity); }},
        {"capacity", [](Settings& s) { s.daily_capacity_min = 30; },
         [](const Settings& s) { EXPECT_EQ(s.daily_capacity_min, 60); }},
        {"capacity high", [](Settings& s) { s.daily_capacity_min = 1000; },
         [](const Settings& s) { EXPECT_EQ(s.daily_capacity_min, 720); }},
        {"rollover low", [](Settings& s) { s.rollover_hour = -1; },
         [](const Settings& s) { EXPECT_EQ(s.rollover_hour, 0); }},
        {"rollover high", [](Settings& s) { s.rollover_hour = 9; },
         [](const Settings& s) { EXPECT_EQ(s.rollover_hour, 6); }},
        {"sort mode", [](Settings& s) { s.sort_mode = "MANUAL"; },
         [](const Settings& s) { EXPECT_EQ(s.sort_mode, "smart"); }},
        {"sort mode kept", [](Settings& s) { s.sort_mode = "manual"; },
         [](const Settings& s) { EXPECT_EQ(s.sort_mode, "manual"); }},
        {"window mode", [](Settings& s) { s.window_mode = "capsule "; },
         [](const Settings& s) { EXPECT_EQ(s.window_mode, "panel"); }},
        {"window mode kept", [](Settings& s) { s.window_mode = "capsule"; },
         [](const Settings& s) { EXPECT_EQ(s.window_mode, "capsule"); }},
        {"capsule opacity untouched", [](Settings& s) { s.capsule_opacity = 0.1; },
         [](const Settings& s) { EXPECT_EQ(s.capsule_opacity, 0.1); }},
        {"capsule opacity infinite", [](Settings& s) { s.capsule_opacity = INFINITY; },
         [](const Settings& s) {
             // Only a value that is not finite is replaced here; the case above shows that 0.1
             // passes, so this field does not share the 0.35 floor of opacity.
             EXPECT_EQ(s.capsule_opacity, settings_default().capsule_opacity);
         }},
        {"reminders",
         [](Settings& s) {
             PeriodicReminder r;
             r.id = "r";
             r.start_time = "09:00";
             r.end_time = "18:00";
             // All three copies keep the id "r", and the check expects three back, so saving does
             // not merge reminders with equal ids.
             s.periodic_reminders = {r, r, r};
             s.periodic_reminders[0].interval_min = 1;
             s.periodic_reminders[0].title = "   ";
             s.periodic_reminders[1].interval_min = 600;
             // The trailing character is an ideographic space, so trimming has to cover more than
             // ASCII blanks.
             s.periodic_reminders[1].title = "  stand up \u3000";
             s.periodic_reminders[2].interval_min = 45;
             s.periodic_reminders[2].title = "water";
         },
         [](const Settings& s) {
             ASSERT_EQ(s.periodic_reminders.size(), 3u);
             // Intervals are held to 5 to 480 minutes: 1 rises to 5, 600 drops to 480 and 45
             // stays.
             EXPECT_EQ(s.periodic_reminders[0].interval_min, 5);
             // A title of blanks only is empty after trimming and gets this fixed title instead.
             EXPECT_EQ(s.periodic_reminders[0].title, "定期休息提醒");
             EXPECT_EQ(s.periodic_reminders[1].interval_min, 480);
             EXPECT_EQ(s.periodic_reminders[1].title, "stand up");
             EXPECT_EQ(s.periodic_reminders[2].interval_min, 45);
             EXPECT_EQ(s.periodic_reminders[2].start_time, "09:00");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case keeps one case's saved row from reaching the next.
        StoreFixture store;
        Settings settings = settings_default();
        c.change(settings);
        auto saved = store.db.save_settings(settings);
        ASSERT_TRUE(saved) << saved.error();
        c.check(*saved);
        auto read = store.db.get_settings();
        ASSERT_TRUE(read) << read.error();
        // The value returned by the save must equal what a later read gives, so callers can use it
        // without reading again.
        EXPECT_EQ(*read, *saved);
    }
}

TEST(SettingsRow, BadRowsFailTheirStepAndStayUntilASave) {
    StoreFixture store;
    // Valid JSON with no fields: a missing field is a parse error that names the field, and is not
    // filled from the defaults.
    write_row(store.db, "{}");
    auto empty = store.db.get_settings();
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().rfind("parse settings: ", 0), 0u) << empty.error();
    EXPECT_NE(empty.error().find("opacity"), std::string::npos) << empty.error();
    // rollover_hour reports no error; with an unreadable row it falls back to 4.
    EXPECT_EQ(store.db.rollover_hour(), 4u);
    EXPECT_EQ(stored_row(store.db), "{}");

    // x'7b7d' holds the same two bytes, "{}", but as a blob. The failure therefore moves from
    // parsing to the column read, and the error prefix changes with it.
    ASSERT_TRUE(sql::execute(store.db.connection(),
                             "UPDATE settings SET value = x'7b7d' WHERE key = 'app_settings'"));
    auto blob = store.db.get_settings();
    ASSERT_FALSE(blob);
    EXPECT_EQ(blob.error().rfind("read settings: ", 0), 0u) << blob.error();
    // The token call fails too, and does not replace a row it could not read.
    EXPECT_FALSE(store.db.ensure_ai_api_token());

    // A save does not depend on the old row being readable, which makes it the way out of a bad
    // row.
    ASSERT_TRUE(store.db.save_settings(settings_default()));
    EXPECT_TRUE(store.db.get_settings());
}

TEST(SettingsRow, StoredRolloverHourIsClampedForTheStore) {
    StoreFixture store;
    Settings settings = settings_default();
    settings.rollover_hour = 2;
    ASSERT_TRUE(store.db.save_settings(settings));
    EXPECT_EQ(store.db.rollover_hour(), 2u);
    std::string text = *stored_row(store.db);
    std::string edited =
        std::regex_replace(text, std::regex("\"rolloverHour\":2"), "\"rolloverHour\":9");
    // Guards the edit: if the key were spelled differently in the stored text, the pattern would
    // match nothing and the hour would stay 2.
    ASSERT_NE(edited, text);
    write_row(store.db, edited);
    EXPECT_EQ(store.db.rollover_hour(), 6u);
    EXPECT_EQ(store.db.get_settings()->rollover_hour, 9);  // reading does not clamp
}

TEST(SettingsRow, TokenIsMadeOnceAndReplacedOnRequest) {
    StoreFixture store;
    // regex_match tests the whole string, so the token must be exactly 32 lowercase hex digits.
    const std::regex token("[0-9a-f]{32}");
    auto first = store.db.ensure_ai_api_token();
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE(std::regex_match(first->ai_api_token, token));
    ASSERT_TRUE(stored_row(store.db));
    EXPECT_EQ(store.db.get_settings()->ai_api_token, first->ai_api_token);

    auto again = store.db.ensure_ai_api_token();
    EXPECT_EQ(again->ai_api_token, first->ai_api_token);

    auto renewed = store.db.regenerate_ai_api_token();
    ASSERT_TRUE(renewed);
    EXPECT_TRUE(std::regex_match(renewed->ai_api_token, token));
    EXPECT_NE(renewed->ai_api_token, first->ai_api_token);
    EXPECT_EQ(store.db.get_settings()->ai_api_token, renewed->ai_api_token);

    // A token of blanks is missing; any other token is kept as it is, blanks included, unsaved.
    Settings blank = *store.db.get_settings();
    blank.ai_api_token = " \t ";
    ASSERT_TRUE(store.db.save_settings(blank));
    EXPECT_TRUE(std::regex_match(store.db.ensure_ai_api_token()->ai_api_token, token));

    // The token in this row is the hex one just made, which the pattern below needs in order to
    // match.
    std::string row_before = *stored_row(store.db);
    std::string padded = std::regex_replace(row_before, std::regex("\"aiApiToken\":\"[0-9a-f]+\""),
                                            "\"aiApiToken\":\" mine \"");
    // 0.1 lies below the 0.35 that a save enforces, so any save hidden in the token call would
    // show up as a changed opacity.
    std::string with_bad_opacity =
        std::regex_replace(padded, std::regex("\"opacity\":[0-9.]+"), "\"opacity\":0.1");
    write_row(store.db, with_bad_opacity);
    auto kept = store.db.ensure_ai_api_token();
    EXPECT_EQ(kept->ai_api_token, " mine ");
    EXPECT_EQ(kept->opacity, 0.1);  // returned as read, not normalised
    // Equal text shows that finding a usable token leaves the row unwritten.
    EXPECT_EQ(stored_row(store.db), with_bad_opacity);
}

}  // namespace
}  // namespace orvane
