// Daily focus accounting: intervals cut at logical-day edges into daily_focus_logs.
#include <gtest/gtest.h>

#include <map>

#include "db/tests/store_fixture.h"
#include "records/settings.h"

namespace orvane {
namespace {

using Logs = std::map<std::string, std::int64_t>;

// Keyed by date, the result compares without regard to row order. A day with no row is absent from
// the map, so an unexpected row of zero seconds would fail a comparison.
Logs logs(const Database& db) {
    Logs result;
    auto rows = sql::Statement::prepare(db.connection(),
                                        "SELECT logical_date, focused_sec FROM daily_focus_logs");
    while (rows->step().value()) result[rows->text(0).value()] = rows->integer(1).value();
    return result;
}

// Going through `save_settings` stores the hour the way the application would, with the other
// settings at their defaults.
void set_rollover_hour(Database& db, std::int64_t hour) {
    Settings settings = settings_default();
    settings.rollover_hour = hour;
    ASSERT_TRUE(db.save_settings(settings));
}

TEST(FocusAccounting, IntervalsAreCutAtLogicalDayEdges) {
    struct Case {
        const char* what;
        std::int64_t rollover_hour;
        const char* start;
        const char* end;
        // Whole seconds of the uncut interval, added to the task's total. `booked` holds the
        // pieces per logical day, and the two sums can differ when fractions are cut off.
        std::int64_t credited;
        Logs booked;
    };
    // In the two-night case, 22:00 to 04:00 gives 21600 s, the full day between the edges 86400 s,
    // and 04:00 to 10:00 another 21600 s, together 129600 s. In the fractions case the uncut
    // interval is 3 s, while its two pieces of 1.5 s are booked as 1 s each.
    const std::vector<Case> cases{
        {"across the rollover hour",
         4,
         "2025-03-11T03:30:00+01:00",
         "2025-03-11T04:30:00+01:00",
         3600,
         {{"2025-03-10", 1800}, {"2025-03-11", 1800}}},
        {"over two nights",
         4,
         "2025-03-10T22:00:00+01:00",
         "2025-03-12T10:00:00+01:00",
         129600,
         {{"2025-03-10", 21600}, {"2025-03-11", 86400}, {"2025-03-12", 21600}}},
        {"rollover hour 0 cuts at midnight",
         0,
         "2025-03-10T23:30:00+01:00",
         "2025-03-11T00:15:00+01:00",
         2700,
         {{"2025-03-10", 1800}, {"2025-03-11", 900}}},
        {"a stored hour of 9 acts as 6",
         9,
         "2025-03-11T05:00:00+01:00",
         "2025-03-11T07:00:00+01:00",
         7200,
         {{"2025-03-10", 3600}, {"2025-03-11", 3600}}},
        // Clocks go forward on 2025-03-30: the day begins at 05:00 on the wall clock.
        {"on the day clocks go forward",
         4,
         "2025-03-30T04:30:00+02:00",
         "2025-03-30T05:30:00+02:00",
         3600,
         {{"2025-03-29", 1800}, {"2025-03-30", 1800}}},
        // Each piece is truncated alone: 1.5 s either side of the edge logs 1 s a day.
        {"fractions either side of an edge",
         4,
         "2025-03-11T03:59:58.5+01:00",
         "2025-03-11T04:00:01.5+01:00",
         3,
         {{"2025-03-10", 1}, {"2025-03-11", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a store of its own, since bookings for the same date add up and several
        // cases share dates.
        StoreFixture store("2025-03-12T12:00:00Z");
        set_rollover_hour(store.db, c.rollover_hour);
        Task task;
        task.focus_started_at = c.start;
        // A total that is not zero shows that the return value is the old total plus the credit,
        // not the credit alone.
        task.actual_sec = 100;
        // The interval ends at the instant passed in, not at the store's clock. The case on 30
        // March ends well after the fixture's 12 March and is still credited in full.
        EXPECT_EQ(store.db.accumulate_focus(task, at(c.end)), 100 + c.credited);
        EXPECT_EQ(logs(store.db), c.booked);
    }
}

TEST(FocusAccounting, UnreadableSettingsActAsHourFour) {
    StoreFixture store("2025-03-12T12:00:00Z");
    // The broken JSON is written straight into the table because `save_settings` would store a
    // readable document.
    ASSERT_TRUE(sql::execute(store.db.connection(),
                             "INSERT INTO settings (key, value) VALUES ('app_settings', '{')"));
    // This overload takes the start and the old total separately instead of a task. The interval
    // is that of the first case above, so the same split at 04:00 proves that the hour is 4.
    EXPECT_EQ(store.db.accumulate_focus(std::string("2025-03-11T03:30:00+01:00"), 0,
                                        at("2025-03-11T04:30:00+01:00")),
              3600);
    EXPECT_EQ(logs(store.db), (Logs{{"2025-03-10", 1800}, {"2025-03-11", 1800}}));
}

TEST(FocusAccounting, NothingRunningBooksNothing) {
    StoreFixture store("2025-03-12T12:00:00Z");
    const SysTime now = at("2025-03-12T12:00:00Z");
    // The four starts are none at all, a text that is no timestamp, one five seconds in the
    // future, and one half a second ago that truncates to zero whole seconds. In each case the
    // total of 42 comes back unchanged.
    for (const std::optional<std::string>& start :
         {std::optional<std::string>{}, std::optional<std::string>{"yesterday"},
          std::optional<std::string>{"2025-03-12T12:00:05Z"},  // clock set back
          std::optional<std::string>{"2025-03-12T11:59:59.5Z"}}) {
        EXPECT_EQ(store.db.accumulate_focus(start, 42, now), 42) << start.value_or("none");
    }
    // Not even a row of zero seconds may be written for these starts.
    EXPECT_TRUE(logs(store.db).empty());
}

TEST(FocusAccounting, RowsAddUpAndCarryTheStoresNow) {
    StoreFixture store("2025-03-12T12:00:00.25Z");
    // A day without a row reads as zero, not as an error.
    EXPECT_EQ(store.db.today_focused_sec("2025-03-12"), 0);
    // A pause at an earlier instant (the user went away) still stamps the row with now.
    store.db.accumulate_focus(std::string("2025-03-12T09:00:00Z"), 0, at("2025-03-12T09:10:00Z"));
    // Ten minutes and five minutes on the same logical day add up to 600 + 300 = 900 s.
    store.db.accumulate_focus(std::string("2025-03-12T10:00:00Z"), 0, at("2025-03-12T10:05:00Z"));
    EXPECT_EQ(store.db.today_focused_sec("2025-03-12"), 900);
    EXPECT_EQ(store.db.today_focused_sec("2025-03-11"), 0);
    auto stamp =
        sql::Statement::prepare(store.db.connection(), "SELECT updated_at FROM daily_focus_logs");
    ASSERT_TRUE(stamp->step().value());
    // The intervals ended at 09:10 and 10:05, but the stamp is the fixture's clock. Its quarter
    // second is written with three digits and a numeric UTC offset.
    EXPECT_EQ(stamp->text(0).value(), "2025-03-12T12:00:00.250+00:00");
}

TEST(FocusAccounting, BookingRollsBackWithTheCallersTransaction) {
    StoreFixture store("2025-03-12T12:00:00Z");
    // The booking has to join the transaction its caller opened. If it committed by itself, the
    // row would outlive the failed task update and the log would disagree with the task.
    Status failed = store.db.transaction("begin tx", "commit tx", [&]() -> Status {
        store.db.accumulate_focus(std::string("2025-03-12T09:00:00Z"), 0,
                                  at("2025-03-12T10:00:00Z"));
        // Returning an error from the callback is what makes the transaction roll back.
        return fail("update task: the row update failed");
    });
    ASSERT_FALSE(failed);
    EXPECT_TRUE(logs(store.db).empty());

    // The same interval is booked again, this time with a commit. The result of 3600 s and not
    // 7200 s confirms that the failed attempt left nothing behind.
    Status done = store.db.transaction("begin tx", "commit tx", [&]() -> Status {
        store.db.accumulate_focus(std::string("2025-03-12T09:00:00Z"), 0,
                                  at("2025-03-12T10:00:00Z"));
        return {};
    });
    ASSERT_TRUE(done);
    EXPECT_EQ(store.db.today_focused_sec("2025-03-12"), 3600);
}

}  // namespace
}  // namespace orvane
