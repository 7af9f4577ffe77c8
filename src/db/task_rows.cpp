// The task row mapper.
#include "db/task_rows.h"

namespace orvane {

std::string task_select(std::string_view clauses) {
    std::string sql = "SELECT ";
    sql += TASK_COLUMNS;
    sql += " FROM tasks ";
    sql += clauses;
    return sql;
}

Result<Task> row_to_task(const sql::Statement& row) {
    Task task;
    auto read = sql::read_columns(
        row, task.id, task.title, task.priority, task.estimated_min, task.start_at, task.due_at,
        task.notes, task.scheduled_date, task.status, task.is_focused, task.focus_started_at,
        task.focus_state, task.attention_message, task.source_app, task.source_bundle_id,
        task.source_window_title, task.source_pid, task.source_cwd, task.actual_sec,
        task.manual_order, task.created_at, task.updated_at, task.completed_at, task.deleted_at,
        task.recurrence);
    if (!read) return fail(read.error());
    return task;
}

}  // namespace orvane
