// GET /api/v1/summary: the logical day at a glance, read from one committed state of the store by
// one of its readers.
#include <cmath>

#include "api_server/routes.h"
#include "common/time_format.h"
#include "common/try.h"
#include "common/unicode_text.h"
#include "records/records.h"

namespace orvane {

using nlohmann::json;

namespace {

// Computes the totals of one logical day as a JSON object. A single read callback gathers the
// settings, the resolved day, its snapshot and the clock value into this struct, so the counting
// afterwards no longer touches the database. One pass over the day's tasks yields the counts and
// minutes, from which the remaining capacity and the ratio are derived. A failed read is turned
// into an error answer before the counting starts.
struct SummaryRead {
    Settings settings;
    std::string day;
    Snapshot snapshot;
    SysTime now;
};

}  // namespace

ApiResponse handle_summary(DbGuard& db, const std::optional<std::string>& date) {
    auto read = db.read("read summary", [&](const Database& database) -> Result<SummaryRead> {
        ORVANE_TRY(settings, database.get_settings());
        std::string day;
        // A date of nothing but whitespace trims to empty and then falls back to the current
        // logical day, just as a missing date does.
        if (date) day = std::string(trim_unicode_space(*date));
        if (day.empty()) day = database.logical_date_of(database.now());
        ORVANE_TRY(snapshot, database.get_snapshot(day));
        return SummaryRead{std::move(settings), std::move(day), std::move(snapshot),
                           database.now()};
    });
    if (!read) return db_error_response(read.error());
    const Snapshot& snapshot = read->snapshot;
    const SysTime now = read->now;
    std::uint64_t pending = 0;
    std::uint64_t completed = 0;
    std::uint64_t overdue = 0;
    std::int64_t estimated = 0;
    for (const Task& task : snapshot.today_tasks) {
        const bool is_pending = task.status == "pending";
        const bool is_completed = task.status == "completed";
        pending += is_pending ? 1 : 0;
        completed += is_completed ? 1 : 0;
        // Completed tasks count as well, so this is the planned load of the day, not the work
        // left. Missing, zero or negative estimates add nothing.
        if ((is_pending || is_completed) && task.estimated_min && *task.estimated_min > 0) {
            estimated += *task.estimated_min;
        }
        if (is_pending && task.due_at) {
            // A due text that does not parse is not counted, nor is a due instant exactly equal to
            // now.
            if (const auto due = parse_instant(*task.due_at); due && *due < now) ++overdue;
        }
    }
    const std::int64_t capacity = read->settings.daily_capacity_min;
    const std::int64_t remaining = capacity - estimated > 0 ? capacity - estimated : 0;
    // Rounded to three decimals: 100 of 480 minutes is 0.20833, times 1000 rounds to 208, giving
    // 0.208. A capacity below 1 gives 0 and avoids dividing by zero. An overbooked day goes above
    // 1, while the remaining minutes stop at 0.
    const double ratio =
        capacity < 1
            ? 0.0
            : std::round(static_cast<double>(estimated) / static_cast<double>(capacity) * 1000.0) /
                  1000.0;
    json summary = {{"capacityRatio", ratio},
                    {"completedTasks", completed},
                    {"dailyCapacityMin", capacity},
                    {"estimatedTotalMin", estimated},
                    {"logicalToday", read->day},
                    {"overdueCount", overdue},
                    {"pendingTasks", pending},
                    {"remainingCapacityMin", remaining},
                    {"rolloverTasks", static_cast<std::uint64_t>(snapshot.rollover_tasks.size())},
                    {"totalTasks", static_cast<std::uint64_t>(snapshot.today_tasks.size())}};
    return ok_response(200, std::move(summary), false);
}

}  // namespace orvane
