// The day plan of the store: the snapshot of one logical day, deferral of a task and the bulk
// rollover actions on tasks left over from earlier days.
#include <chrono>

#include "common/time_format.h"
#include "common/try.h"
#include "db/store_time.h"
#include "db/task_ops_internal.h"

namespace orvane {

using namespace task_ops;

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Reads a "%Y-%m-%d" date, saying why a text is not one.
Result<year_month_day> parse_logical_today(std::string_view text) {
    // The two lambdas below share this position and move it forward, so they must be called in the
    // order of the text: year, hyphen, month, hyphen, day.
    std::size_t pos = 0;
    // Reads up to max_digits decimal digits and stops at the first other character. With at most
    // four digits asked for, the value cannot overflow an int.
    auto number = [&](std::size_t min_digits, std::size_t max_digits) -> Result<int> {
        int value = 0;
        std::size_t count = 0;
        while (pos < text.size() && count < max_digits && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++count;
        }
        if (count >= min_digits) return value;
        // Too few digits have two causes: the text ended ("2024-" has no month) or another
        // character stands there ("2024-x").
        if (pos >= text.size()) return fail("premature end of input");
        return fail("input contains invalid characters");
    };
    auto hyphen = [&]() -> Status {
        if (pos >= text.size()) return fail("premature end of input");
        if (text[pos] != '-') return fail("input contains invalid characters");
        ++pos;
        return {};
    };
    // The year needs exactly four digits, while month and day take one or two, so "2024-3-5" is
    // read as the same date as "2024-03-05".
    ORVANE_TRY(year, number(4, 4));
    ORVANE_TRY_STATUS(hyphen());
    ORVANE_TRY(month, number(1, 2));
    ORVANE_TRY_STATUS(hyphen());
    ORVANE_TRY(day, number(1, 2));
    // "2024-03-051" gets this far with the day read as 05 and a "1" left over, which is refused
    // here.
    if (pos != text.size()) return fail("trailing input");
    year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                        std::chrono::day{static_cast<unsigned>(day)}};
    // The digits alone allow month 13 or 2023-02-29; ok() checks them against the calendar, leap
    // years included.
    if (!date.ok()) return fail("input is out of range");
    return date;
}

// Whether a pending task left from an earlier day is due on the logical today or later, which
// keeps it among today's tasks.
bool due_today_or_later(const Task& task, std::string_view logical_today, const LocalZone& zone) {
    // Without a due time, or with one that does not parse, the answer is false and the caller
    // files the task under rollover.
    if (task.status != "pending" || !task.due_at) return false;
    auto due = parse_instant(*task.due_at);
    // The days are compared as text, which orders them correctly only while both are zero-padded
    // year-month-day. A task due on the logical today itself counts as today's.
    return due && local_date_text(*due, zone) >= logical_today;
}

}  // namespace

// Reads the subtasks of all the plan's tasks into a map first, then runs one query for today and
// rollover and one for the coming days, each row taking its subtasks from the map. The filter of
// the subtask query is the union of the filters of the two task queries, so a change to one of
// them has to be made there too, or tasks would show without their subtasks.
Result<Snapshot> Database::get_snapshot(std::string_view logical_today) const {
    // An unparsable day gives an empty window rather than an error.
    std::string window_end(logical_today);
    // For 2024-03-10 the window ends on 2024-03-17, so upcoming covers the 11th to the 17th. If
    // the day does not parse, both bounds are the same text, and no date is both greater than it
    // and at most equal to it.
    if (auto today = parse_date(logical_today))
        window_end = format_date(sys_days{*today} + days{7});

    // The subtasks of the plan's tasks only: a store that has grown over months holds far more
    // than the day shows.
    auto subtask_query = sql::Statement::prepare(
        m_connection,
        subtask_select("WHERE task_id IN (SELECT id FROM tasks WHERE deleted_at IS NULL AND ("
                       "(scheduled_date = ?1 AND status != 'abandoned') OR "
                       "(scheduled_date < ?1 AND status = 'pending') OR "
                       "(status = 'pending' AND scheduled_date > ?1 AND scheduled_date <= ?2))) "
                       "ORDER BY sort_order ASC, created_at ASC"),
        logical_today, window_end);
    if (!subtask_query) return fail(step_error("prepare subtasks", subtask_query.error()));
    ORVANE_TRY(subtasks, read_subtask_map(*subtask_query));

    Snapshot snapshot;
    snapshot.logical_today = std::string(logical_today);
    {
        // Tasks of the day itself appear in any state but abandoned, so completed ones stay
        // visible; older tasks appear only while pending.
        auto query = sql::Statement::prepare(
            m_connection,
            task_select("WHERE deleted_at IS NULL AND ((scheduled_date = ?1 AND status != "
                        "'abandoned') OR (scheduled_date < ?1 AND status = 'pending')) "
                        "ORDER BY manual_order ASC, created_at ASC"),
            logical_today);
        if (!query) return fail(step_error("prepare snapshot", query.error()));
        auto read =
            for_each_row(*query, "query snapshot", "read task row", row_to_task, [&](Task&& task) {
                // Each task asks for its subtasks once: this query wants dates up to today and the
                // upcoming one wants later dates, so no task is in both.
                task.subtasks = subtasks.take(task.id);
                // With a logical today of 2024-03-10, a pending task scheduled for the 8th goes to
                // today if it is due on the 12th, and to rollover if it was due on the 9th or has
                // no due time. This is settled before the task is moved into its list.
                bool today = task.scheduled_date == logical_today ||
                             due_today_or_later(task, logical_today, zone());
                (today ? snapshot.today_tasks : snapshot.rollover_tasks).push_back(std::move(task));
            });
        if (!read) return fail(read.error());
    }

    {
        auto query = sql::Statement::prepare(
            m_connection,
            task_select("WHERE deleted_at IS NULL AND status = 'pending' AND scheduled_date > ?1 "
                        "AND scheduled_date <= ?2 "
                        "ORDER BY scheduled_date ASC, manual_order ASC, created_at ASC"),
            logical_today, window_end);
        if (!query) return fail(step_error("prepare upcoming", query.error()));
        auto read = for_each_row(*query, "query upcoming", "read upcoming row", row_to_task,
                                 [&](Task&& task) {
                                     task.subtasks = subtasks.take(task.id);
                                     snapshot.upcoming_tasks.push_back(std::move(task));
                                 });
        if (!read) return fail(read.error());
    }

    snapshot.today_focused_sec = today_focused_sec(logical_today);
    // Settings that cannot be read fail the whole snapshot, although the task lists are already
    // filled.
    ORVANE_TRY(settings, get_settings());
    snapshot.settings = std::move(settings);
    snapshot.backup_status = backup_status();
    return snapshot;
}

// Loads the task first, since the modes work from its start, due and focus values, then writes one
// update and reads the task again so that the caller gets the stored state. A single instant
// serves for both the arithmetic and the update stamp.
Result<Task> Database::defer_task(std::string_view id, std::string_view mode,
                                  std::string_view logical_today) {
    ORVANE_TRY(task, get_task_with_subtasks(id));
    SysTime instant = now();
    std::string stamp = store_timestamp(instant);

    // Only the scheduled date and the stamp change here; start and due times and the focus fields
    // stay as they are.
    if (mode == "today") {
        auto deferred = sql::execute(
            m_connection, "UPDATE tasks SET scheduled_date = ?1, updated_at = ?2 WHERE id = ?3",
            logical_today, stamp, id);
        if (!deferred) return fail(step_error("defer today", deferred.error()));
    } else if (mode == "+1h" || mode == "plus_1h") {
        // The hour is added to the later of now and the due time. At 10:00, a task due at 12:00
        // moves to 13:00, while one due at 09:00, or with no readable due time, moves to 11:00.
        SysTime base = instant;
        if (auto due = task.due_at ? parse_instant(*task.due_at) : std::nullopt;
            due && *due > instant) {
            base = *due;
        }
        auto deferred = sql::execute(
            m_connection,
            "UPDATE tasks SET due_at = ?1, scheduled_date = ?2, updated_at = ?3 WHERE id = ?4",
            store_timestamp(base + std::chrono::hours{1}), logical_today, stamp, id);
        if (!deferred) return fail(step_error("defer +1h", deferred.error()));
    } else if (mode == "tomorrow") {
        // The day is parsed before anything is written, because the new date is calculated from
        // it; a bad text is reported as invalid input with the parser's reason.
        auto today = parse_logical_today(logical_today);
        if (!today)
            return fail(ErrorKind::invalid_input,
                        step_error("invalid logical_today", today.error()));
        // Adding through sys_days carries over month and year ends: 2024-02-29 gives 2024-03-01.
        std::string tomorrow = format_date(sys_days{*today} + days{1});
        auto start_at = task.start_at ? datetime_plus_delta(*task.start_at) : std::nullopt;
        auto due_at = task.due_at ? datetime_plus_delta(*task.due_at) : std::nullopt;
        // The values passed start at ?2 with the new date and end at ?6 with the id. ?1, the focus
        // seconds, is left for the helper to supply, so a new placeholder must not disturb that
        // numbering.
        ORVANE_TRY_STATUS(end_running_interval(
            *this, task, instant, "defer tomorrow",
            "UPDATE tasks SET actual_sec = ?1, scheduled_date = ?2, start_at = ?3, due_at = ?4, "
            "is_focused = 0, focus_started_at = NULL, updated_at = ?5 WHERE id = ?6",
            tomorrow, start_at, due_at, stamp, id));
    } else {
        return fail(ErrorKind::invalid_input, "unknown defer mode: " + std::string(mode));
    }
    return get_task_with_subtasks(id);
}

// Applies one action to all the listed tasks inside one transaction, with one stamp for the whole
// batch. An empty list with a known action writes nothing and succeeds.
Status Database::rollover_tasks(std::string_view action, const std::vector<std::string>& ids,
                                std::string_view logical_today) {
    std::string stamp = now_stamp();
    return transaction("begin tx", "commit rollover", [&]() -> Status {
        if (action == "move_all") {
            for (const std::string& id : ids) {
                // The status condition leaves alone a task that has been completed or abandoned in
                // the meantime; such an id matches no row, and the loop goes on.
                auto moved = sql::execute(m_connection,
                                          "UPDATE tasks SET scheduled_date = ?1, updated_at = ?2 "
                                          "WHERE id = ?3 AND status = 'pending'",
                                          logical_today, stamp, id);
                if (!moved) return fail(step_error("rollover move_all", moved.error()));
            }
            return {};
        }
        if (action == "abandon_all") {
            for (const std::string& id : ids) {
                // The focus fields are cleared together with the status, so that an abandoned task
                // is not left marked as focused.
                auto abandoned =
                    sql::execute(m_connection,
                                 "UPDATE tasks SET status = 'abandoned', is_focused = 0, "
                                 "focus_started_at = NULL, "
                                 "updated_at = ?1 WHERE id = ?2 AND status = 'pending'",
                                 stamp, id);
                if (!abandoned) return fail(step_error("rollover abandon_all", abandoned.error()));
            }
            return {};
        }
        // Reached for an unknown action even when the list is empty, since the action is checked
        // before any id.
        return fail("unknown rollover action: " + std::string(action));
    });
}

}  // namespace orvane
