// Whole-task reads: the one column list of every task query and its mapping onto Task.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "db/sqlite.h"
#include "records/task.h"

namespace orvane {

// The 25 columns, in the order `row_to_task` reads them.
inline constexpr std::string_view TASK_COLUMNS =
    "id, title, priority, estimated_min, start_at, due_at, notes, scheduled_date, status, "
    "is_focused, focus_started_at, COALESCE(focus_state, 'focusing'), attention_message, "
    "source_app, source_bundle_id, source_window_title, source_pid, source_cwd, actual_sec, "
    "manual_order, created_at, updated_at, completed_at, deleted_at, recurrence";

// "SELECT <TASK_COLUMNS> FROM tasks " followed by the operation's own clauses.
std::string task_select(std::string_view clauses);

// Maps the current row of a TASK_COLUMNS query onto a Task (subtasks left empty). Strict: the
// error is the database layer's text for the first column that does not read, unprefixed.
Result<Task> row_to_task(const sql::Statement& row);

}  // namespace orvane
