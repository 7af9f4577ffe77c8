// Completion of tasks: completing (with the running focus time booked), reopening, and the next
// pending occurrence of a recurring task with fresh copies of its subtasks.
#include <chrono>

#include "common/time_format.h"
#include "common/try.h"
#include "common/uuid.h"
#include "db/store_time.h"
#include "db/task_ops_internal.h"

namespace orvane {

using namespace task_ops;

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// The date after `base` on which a task of the (normalised) recurrence comes again.
year_month_day next_occurrence_date(year_month_day base, std::string_view recurrence) {
    sys_days day{base};
    if (recurrence == "weekly") return year_month_day{day + days{7}};
    day += days{1};
    if (recurrence == "weekdays") {
        while (std::chrono::weekday{day} == std::chrono::Saturday ||
               std::chrono::weekday{day} == std::chrono::Sunday) {
            day += days{1};
        }
    }
    return year_month_day{day};
}

// Inserts the next occurrence of a completed recurring task with open copies of its subtasks,
// unless an equal occurrence is already waiting. Any failure leaves no part of a copy behind
// (the caller runs it as a savepoint) and never undoes the completion.
Status insert_next_occurrence(Database& db, const Task& task, SysTime now,
                              const std::string& now_stamp) {
    std::optional<std::string> recurrence = normalize_recurrence(task.recurrence);
    if (!recurrence) return {};

    std::string logical_today = db.logical_date_of(now);
    const std::string& base_text =
        task.scheduled_date >= logical_today ? task.scheduled_date : logical_today;
    std::optional<year_month_day> base = parse_date(base_text);
    if (!base) return {};
    year_month_day next = next_occurrence_date(*base, *recurrence);
    std::string next_text = format_date(next);

    const sql::Connection& connection = db.connection();
    if (auto waiting = sql::Statement::prepare(
            connection,
            "SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL AND status = 'pending' AND "
            "title = ?1 AND scheduled_date = ?2 AND recurrence = ?3",
            task.title, next_text, *recurrence)) {
        if (auto row = waiting->step(); row && *row) {
            if (auto count = waiting->integer(0); count && *count > 0) return {};
        }
    }

    // Start and due times keep their local wall-clock time, moved by the days from the start's
    // date (else the scheduled date) to the next date.
    year_month_day anchor = next;
    if (auto start = task.start_at ? parse_instant(*task.start_at) : std::nullopt) {
        anchor = local_date(db.zone(), *start);
    } else if (auto scheduled = parse_date(task.scheduled_date)) {
        anchor = *scheduled;
    }
    std::int64_t shift = (sys_days{next} - sys_days{anchor}).count();

    std::string copy_id = new_uuid_v4();
    ORVANE_TRY_STATUS(sql::execute(
        connection,
        "INSERT INTO tasks (id, title, priority, estimated_min, start_at, due_at, notes, "
        "scheduled_date, recurrence, source_app, status, is_focused, focus_started_at, "
        "actual_sec, manual_order, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
        "?8, ?9, ?10, 'pending', 0, NULL, 0, ?11, ?12, ?12)",
        copy_id, task.title, task.priority, task.estimated_min,
        shift_datetime_days(task.start_at, shift, db.zone()),
        shift_datetime_days(task.due_at, shift, db.zone()), task.notes, next_text, *recurrence,
        task.source_app, next_manual_order(connection), now_stamp));

    for (std::size_t i = 0; i < task.subtasks.size(); ++i) {
        ORVANE_TRY_STATUS(sql::execute(
            connection,
            "INSERT INTO subtasks (id, task_id, title, completed, sort_order, created_at) "
            "VALUES (?1, ?2, ?3, 0, ?4, ?5)",
            new_uuid_v4(), copy_id, task.subtasks[i].title, static_cast<std::int64_t>(i),
            now_stamp));
    }
    return {};
}

}  // namespace

Result<Task> Database::toggle_complete(std::string_view id) {
    ORVANE_TRY(task, get_task_with_subtasks(id));
    SysTime instant = now();
    std::string stamp = store_timestamp(instant);

    if (task.status == "completed") {
        // Reopening keeps the focus time and any occurrence made at the completion.
        auto reopened = sql::execute(m_connection,
                                     "UPDATE tasks SET status = 'pending', completed_at = NULL, "
                                     "updated_at = ?1 WHERE id = ?2",
                                     stamp, id);
        if (!reopened) return fail(step_error("reopen task", reopened.error()));
        return get_task_with_subtasks(id);
    }

    // The booked focus time and the completed row go in together; the next occurrence is a
    // savepoint of its own, so a failed copy leaves no half of itself and keeps the completion.
    auto completed =
        transaction("begin complete task tx", "commit complete task tx", [&]() -> Status {
            std::int64_t actual_sec = accumulate_focus(task, instant);
            auto updated = sql::execute(
                m_connection,
                "UPDATE tasks SET status = 'completed', is_focused = 0, focus_started_at = NULL, "
                "focus_state = 'focusing', attention_message = NULL, actual_sec = ?1, "
                "completed_at = ?2, updated_at = ?2 WHERE id = ?3",
                actual_sec, stamp, id);
            if (!updated) return fail(step_error("complete task", updated.error()));
            (void)transaction("begin occurrence", "commit occurrence", [&]() -> Status {
                return insert_next_occurrence(*this, task, instant, stamp);
            });
            return {};
        });
    if (!completed) return fail(completed.error());
    return get_task_with_subtasks(id);
}

Result<Task> Database::set_task_completed(std::string_view id, bool completed) {
    ORVANE_TRY(task, get_task_with_subtasks(id));
    if (completed) {
        if (task.status == "completed") return task;
        return toggle_complete(id);
    }
    if (task.status == "pending") return task;
    if (task.status == "abandoned") {
        auto restored = sql::execute(m_connection,
                                     "UPDATE tasks SET status = 'pending', completed_at = NULL, "
                                     "updated_at = ?1 WHERE id = ?2",
                                     now_stamp(), id);
        if (!restored)
            return fail(step_error("restore abandoned task to pending", restored.error()));
        return get_task_with_subtasks(id);
    }
    return toggle_complete(id);
}

}  // namespace orvane
