// Daily focus accounting: a running interval cut at the logical-day edges into daily_focus_logs.
#include <limits>

#include "common/time_format.h"
#include "db/database.h"
#include "records/task.h"

namespace orvane {

std::int64_t Database::accumulate_focus(const Task& task, SysTime now) {
    return accumulate_focus(task.focus_started_at, task.actual_sec, now);
}

// Splits the interval at each logical-day edge and adds every piece to its own date's row, while
// the returned total takes the whole interval at once. With a rollover hour of 4 and a timer
// running from 03:30 to 04:15 local time, the earlier date gets 1800 s, the later one 900 s, and
// actual_sec grows by 2700.
std::int64_t Database::accumulate_focus(const std::optional<std::string>& focus_started_at,
                                        std::int64_t actual_sec, SysTime now) {
    if (!focus_started_at) return actual_sec;
    auto start = parse_instant(*focus_started_at);
    if (!start) return actual_sec;
    const std::int64_t elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(now - *start).count();
    // A start later than `now`, or less than a whole second before it, books nothing; the count is
    // never reduced.
    if (elapsed <= 0) return actual_sec;

    // Read once, so that one rollover hour cuts the whole interval.
    const unsigned hour = rollover_hour();
    const std::string stamp = now_stamp();
    // The pieces land together; inside the caller's transaction this is a savepoint of it. A
    // piece that fails to land is dropped alone, the task is credited in full either way.
    auto pieces = sql::Transaction::begin(m_connection);
    SysTime cursor = *start;
    while (cursor < now) {
        const auto day = logical_day(cursor, hour, zone());
        const SysTime day_end = logical_day_end(day, hour, zone());
        // The last piece ends at `now`. An edge not later than the cursor is ignored too, so every
        // pass moves forward.
        const SysTime piece_end = (day_end > cursor && day_end < now) ? day_end : now;
        const std::int64_t seconds =
            std::chrono::duration_cast<std::chrono::seconds>(piece_end - cursor).count();
        if (seconds > 0) {
            (void)sql::execute(
                m_connection,
                "INSERT INTO daily_focus_logs (logical_date, focused_sec, updated_at) "
                "VALUES (?1, ?2, ?3) ON CONFLICT(logical_date) DO UPDATE SET "
                "focused_sec = focused_sec + excluded.focused_sec, "
                "updated_at = excluded.updated_at",
                format_date(day), seconds, stamp);
        }
        if (piece_end <= cursor) break;
        cursor = piece_end;
    }
    if (pieces) (void)pieces->commit();

    // elapsed is positive here, so the sum can only overflow upwards and the maximum is the right
    // clamp.
    std::int64_t total = 0;
    if (__builtin_add_overflow(actual_sec, elapsed, &total)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return total;
}

std::int64_t Database::today_focused_sec(std::string_view logical_date) const {
    auto query = sql::Statement::prepare(
        m_connection, "SELECT focused_sec FROM daily_focus_logs WHERE logical_date = ?1",
        logical_date);
    if (!query) return 0;
    auto row = query->step();
    if (!row || !*row) return 0;
    auto seconds = query->optional_integer(0);
    // A NULL in the column counts as 0, just as a missing row does.
    if (!seconds || !*seconds) return 0;
    return **seconds;
}

}  // namespace orvane
