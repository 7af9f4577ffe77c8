// Time texts, the local zone backends, logical days under the rollover hour and the day shifts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <set>

#include "common/time_format.h"
#include "common/uuid.h"
#include "db/store_time.h"
#include "db/tests/store_fixture.h"

namespace orvane {
namespace {

using namespace std::chrono;

// Checks time texts, zone resolution, logical days, day shifts and identifiers against literal
// expectations. Most tests are tables of cases: a text becomes an instant through at(), passes
// through the function under test and is compared with a UTC text or another instant. Zones are
// mostly looked up by name, so the results do not hang on the machine's own zone; one test instead
// changes the process-wide TZ variable and puts it back. The identifier tests come last and
// include a fork, where parent and child start from the same copied state.
TEST(TimeText, StoreTimestampUsesTheShortestExactFraction) {
    const SysTime base = at("2025-03-10T12:00:00Z");
    struct Case {
        nanoseconds fraction;
        const char* text;
    };
    // The fraction takes no digits, three, six or nine, whichever is the smallest group that loses
    // nothing. 123456700 ns does not fit in six digits, so it is written with nine, trailing zeros
    // included.
    for (const Case& c : std::vector<Case>{
             {nanoseconds{0}, "2025-03-10T12:00:00+00:00"},
             {milliseconds{123}, "2025-03-10T12:00:00.123+00:00"},
             {microseconds{123456}, "2025-03-10T12:00:00.123456+00:00"},
             {microseconds{1}, "2025-03-10T12:00:00.000001+00:00"},
             {nanoseconds{123456700}, "2025-03-10T12:00:00.123456700+00:00"},
             {nanoseconds{1}, "2025-03-10T12:00:00.000000001+00:00"},
         }) {
        EXPECT_EQ(store_timestamp(base + c.fraction), c.text);
    }
    // This instant is half a second below the epoch, a negative count. Whole seconds must be
    // rounded down to -1, not towards zero, to give second 59 with .500 left over.
    EXPECT_EQ(store_timestamp(at("1969-12-31T23:59:59.5Z")), "1969-12-31T23:59:59.500+00:00");
}

TEST(TimeText, ParsesAnyRfc3339DateTime) {
    struct Case {
        const char* text;
        const char* as_store;  // nullptr: refused
        int offset_minutes;
    };
    // 20:00 at +08:00 and 06:30 at -05:30 are both 12:00 UTC. A fraction longer than nine digits
    // is accepted and comes out with nine, while a point with no digits after it is refused. 29
    // February passes in 2024, a leap year, and fails in 2025.
    for (const Case& c : std::vector<Case>{
             {"2025-03-10T12:00:00Z", "2025-03-10T12:00:00+00:00", 0},
             {"2025-03-10t12:00:00z", "2025-03-10T12:00:00+00:00", 0},
             {"2025-03-10 12:00:00+00:00", "2025-03-10T12:00:00+00:00", 0},
             {"2025-03-10T20:00:00+08:00", "2025-03-10T12:00:00+00:00", 480},
             {"2025-03-10T06:30:00-05:30", "2025-03-10T12:00:00+00:00", -330},
             {"2025-03-10T12:00:00.5Z", "2025-03-10T12:00:00.500+00:00", 0},
             {"2025-03-10T12:00:00.1234567891234Z", "2025-03-10T12:00:00.123456789+00:00", 0},
             {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00+00:00", 0},
             {"2025-02-29T00:00:00Z", nullptr, 0},
             {"2025-03-10T24:00:00Z", nullptr, 0},
             {"2025-03-10T12:60:00Z", nullptr, 0},
             {"2025-03-10T12:00:00", nullptr, 0},
             {"2025-03-10T12:00:00.Z", nullptr, 0},
             {"2025-03-10T12:00:00+0800", nullptr, 0},
             {"2025-03-10T12:00:00Z ", nullptr, 0},
             {"2025-3-10T12:00:00Z", nullptr, 0},
             {"2025-03-10", nullptr, 0},
             {"", nullptr, 0},
         }) {
        auto parsed = parse_rfc3339(c.text);
        ASSERT_EQ(parsed.has_value(), c.as_store != nullptr) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(store_timestamp(parsed->instant), c.as_store) << c.text;
        // The instant is already in UTC, so the original offset survives only in this field. The
        // sign covers the minutes too: -05:30 is -330, not -270.
        EXPECT_EQ(parsed->offset, minutes{c.offset_minutes}) << c.text;
    }
}

TEST(TimeText, StoreStampsOrderByTimeAsText) {
    SysTime t = at("2025-03-10T12:00:00Z");
    // Text order works because '+' sorts before '.' in ASCII: "12:00:00+00:00" comes before
    // "12:00:00.000000001+00:00", although the fraction is left out of the first.
    std::vector<nanoseconds> steps{nanoseconds{0},  nanoseconds{1},    microseconds{1},
                                   milliseconds{1}, milliseconds{999}, seconds{1}};
    // Starts empty, which sorts below every stamp, so the first comparison holds.
    std::string previous;
    for (auto step : steps) {
        std::string text = store_timestamp(t + step);
        EXPECT_LT(previous, text);
        previous = text;
    }
}

TEST(TimeText, DatesAreStrictYearMonthDay) {
    EXPECT_EQ(format_date(year{2025} / 3 / 7), "2025-03-07");
    EXPECT_EQ(parse_date("2025-03-07"), year_month_day{year{2025} / 3 / 7});
    // "2025-02-30" has the right form and fails only because there is no such day; the others fail
    // on form.
    for (const char* bad :
         {"2025-3-07", "2025-03-7", "2025-02-30", "2025/03/07", "2025-03-07 ", "20250307", ""}) {
        EXPECT_FALSE(parse_date(bad)) << bad;
    }
}

TEST(LocalZoneTest, ResolvesRepeatedAndSkippedWallClockTimes) {
    auto berlin = zone_named("Europe/Berlin");
    auto resolve = [&](const char* local_text) {
        // The wall-clock text is read as if it were UTC just to get its count since the epoch, and
        // that count is then relabelled as a local time.
        SysTime as_utc = at(std::string(local_text) + "Z");
        return resolve_local(*berlin, LocalTime{as_utc.time_since_epoch()});
    };
    auto plain = resolve("2025-03-10T09:00:00");
    EXPECT_EQ(plain.kind, LocalResolution::Kind::unique);
    EXPECT_EQ(plain.earliest, at("2025-03-10T08:00:00Z"));

    // Clocks go back from 03:00 to 02:00 on this date, so 02:30 happens first at +02:00, which is
    // 00:30 UTC, and again at +01:00, which is 01:30 UTC.
    auto repeated = resolve("2025-10-26T02:30:00");
    EXPECT_EQ(repeated.kind, LocalResolution::Kind::ambiguous);
    EXPECT_EQ(repeated.earliest, at("2025-10-26T00:30:00Z"));
    EXPECT_EQ(repeated.latest, at("2025-10-26T01:30:00Z"));

    // Clocks jump from 02:00 to 03:00 at 01:00 UTC, so no instant has 02:30 on its wall clock.
    auto skipped = resolve("2025-03-30T02:30:00");
    EXPECT_EQ(skipped.kind, LocalResolution::Kind::skipped);
    EXPECT_EQ(skipped.earliest, at("2025-03-30T01:00:00Z"));  // where the gap ends
}

TEST(LocalZoneTest, SystemZoneFollowsTz) {
    const char* old = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. None records that
    // TZ was unset, so that the end of the test can unset it again.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TZ", "America/New_York", 1);
    auto system = system_local_zone();
    auto named = zone_named("America/New_York");
    // One winter and one summer instant, then the last second of winter time and the first of
    // summer time: New York changes at 02:00 local time, 07:00 UTC.
    for (const char* instant : {"2025-01-15T12:00:00Z", "2025-07-15T12:00:00Z",
                                "2025-03-09T06:59:59Z", "2025-03-09T07:00:00Z"}) {
        auto t = floor<seconds>(at(instant));
        EXPECT_EQ(system->offset_at(t), named->offset_at(t)) << instant;
    }
    if (saved) {
        ::setenv("TZ", saved->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    EXPECT_FALSE(named_local_zone("Not/A_Zone"));
}

TEST(LogicalDay, RolloverHourShiftsTheDayBoundary) {
    auto berlin = zone_named("Europe/Berlin");
    struct Case {
        const char* instant;
        unsigned hour;
        const char* logical;
    };
    for (const Case& c : std::vector<Case>{
             {"2025-03-11T03:59:59+01:00", 4, "2025-03-10"},
             {"2025-03-11T04:00:00+01:00", 4, "2025-03-11"},
             {"2025-03-11T00:00:00+01:00", 0, "2025-03-11"},
             {"2025-03-10T23:59:59+01:00", 0, "2025-03-10"},
             // Clocks go forward at 02:00 on 2025-03-30: the day begins four elapsed hours after
             // midnight, at 05:00 on the wall clock.
             {"2025-03-30T04:30:00+02:00", 4, "2025-03-29"},
             {"2025-03-30T05:00:00+02:00", 4, "2025-03-30"},
             // Clocks go back at 03:00 on 2025-10-26: the day begins at 03:00 on the wall clock.
             {"2025-10-26T02:59:59+01:00", 4, "2025-10-25"},
             {"2025-10-26T03:00:00+01:00", 4, "2025-10-26"},
         }) {
        EXPECT_EQ(logical_date(at(c.instant), c.hour, *berlin), c.logical) << c.instant;
    }
}

TEST(LogicalDay, DayEndIsWhereTheNextLogicalDayBegins) {
    struct Case {
        const char* zone;
        year_month_day day;
        unsigned hour;
        const char* end;
    };
    // An ordinary Berlin day ends at 04:00 at +01:00, 03:00 UTC. On 2025-10-26 midnight is still
    // at +02:00, 22:00 UTC the evening before, and four elapsed hours lead to 02:00 UTC.
    // Santiago's gap ends at 04:00 UTC, so hour 6 gives 10:00 UTC.
    for (const Case& c : std::vector<Case>{
             {"Europe/Berlin", year{2025} / 3 / 10, 4, "2025-03-11T03:00:00Z"},
             {"Europe/Berlin", year{2025} / 3 / 29, 4, "2025-03-30T03:00:00Z"},
             {"Europe/Berlin", year{2025} / 10 / 25, 4, "2025-10-26T02:00:00Z"},
             {"America/New_York", year{2025} / 11 / 1, 0, "2025-11-02T04:00:00Z"},
             // Santiago skips its midnight on 2025-09-07: that day begins where the gap ends.
             {"America/Santiago", year{2025} / 9 / 6, 0, "2025-09-07T04:00:00Z"},
             {"America/Santiago", year{2025} / 9 / 6, 6, "2025-09-07T10:00:00Z"},
         }) {
        auto zone = zone_named(c.zone);
        SysTime end = logical_day_end(c.day, c.hour, *zone);
        EXPECT_EQ(end, at(c.end)) << c.zone << " " << format_date(c.day);
        // The end is exclusive: that instant already belongs to the next day, and one nanosecond
        // earlier still belongs to this one.
        EXPECT_EQ(logical_day(end, c.hour, *zone), sys_days{c.day} + days{1});
        EXPECT_EQ(logical_day(end - nanoseconds{1}, c.hour, *zone), c.day);
    }
}

TEST(DayShift, PlusDeltaKeepsTheOffset) {
    // With no second argument the shift is one day.
    EXPECT_EQ(datetime_plus_delta("2025-03-10T09:00:00+08:00"), "2025-03-11T09:00:00+08:00");
    EXPECT_EQ(datetime_plus_delta("2025-03-10T01:00:00Z"), "2025-03-11T01:00:00+00:00");
    EXPECT_EQ(datetime_plus_delta("2025-03-10T01:00:00.25-05:00"), "2025-03-11T01:00:00.250-05:00");
    EXPECT_EQ(datetime_plus_delta("tomorrow"), std::nullopt);
}

TEST(DayShift, CalendarDaysKeepTheLocalWallClock) {
    auto new_york = zone_named("America/New_York");
    struct Case {
        std::optional<std::string> text;
        std::int64_t days;
        std::optional<std::string> shifted;
    };
    // The shift moves the New York wall clock, not elapsed time: 09:00 at -05:00 is 14:00 UTC, but
    // 09:00 a week later is at -04:00, hence 13:00 UTC. Results are written in UTC whatever offset
    // the input had.
    for (const Case& c : std::vector<Case>{
             // Across the change to summer time: 167 hours later.
             {"2025-03-03T09:00:00-05:00", 7, "2025-03-10T13:00:00+00:00"},
             // Across the change back: 169 hours later.
             {"2025-11-01T09:00:00-04:00", 7, "2025-11-08T14:00:00+00:00"},
             {"2025-03-03T14:00:00Z", 1, "2025-03-04T14:00:00+00:00"},
             {"2025-03-03T09:00:00.5-05:00", 1, "2025-03-04T14:00:00.500+00:00"},
             // 02:30 does not exist on 2025-03-09: exactly 24 hours later instead.
             {"2025-03-08T02:30:00-05:00", 1, "2025-03-09T07:30:00+00:00"},
             // 01:30 happens twice on 2025-11-02: the earlier one.
             {"2025-11-01T01:30:00-04:00", 1, "2025-11-02T05:30:00+00:00"},
             {"not a time", 1, std::nullopt},
             {std::nullopt, 1, std::nullopt},
         }) {
        EXPECT_EQ(shift_datetime_days(c.text, c.days, *new_york), c.shifted)
            << c.text.value_or("none");
    }
}

TEST(Ids, UuidsAndTokensHaveTheirForms) {
    std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::regex token("[0-9a-f]{32}");
    std::set<std::string> seen;
    // Enough ids to run through the pool of random bytes several times.
    for (int i = 0; i < 600; ++i) {
        std::string id = new_uuid_v4();
        EXPECT_TRUE(std::regex_match(id, uuid)) << id;
        std::string t = new_token_hex();
        EXPECT_TRUE(std::regex_match(t, token)) << t;
        // Eight and four digits come before index 12, so without dashes this is the version digit
        // of a version-4 UUID.
        EXPECT_EQ(t[12], '4');
        seen.insert(id);
        seen.insert(t);
    }
    // 600 turns add two ids each, so 1200 entries mean that none was repeated.
    EXPECT_EQ(seen.size(), 1200u);
}

TEST(Ids, AForkedChildNeverRepeatsItsParentsIds) {
    // The parent's pool holds bytes not yet handed out when it forks.
    const std::string before = new_uuid_v4();
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // The fork copies the parent's memory, unused random bytes included. A child that went on
    // using them would produce the same id as the parent's next one.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports only through the pipe and its exit status, and leaves with _exit so
        // that it does not run the parent's exit handlers or flush its copied output buffers.
        const std::string id = new_uuid_v4();
        const bool written = ::write(pipe_ends[1], id.data(), id.size()) == 36;
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    const std::string parent_next = new_uuid_v4();
    char text[36];
    // The parent has closed its own write end by now, so a child that dies without writing causes
    // end of file and a failed check here, not an endless wait.
    ASSERT_EQ(::read(pipe_ends[0], text, sizeof(text)), 36);
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string child_next(text, sizeof(text));
    EXPECT_NE(child_next, parent_next);
    EXPECT_NE(child_next, before);
}

}  // namespace
}  // namespace orvane
