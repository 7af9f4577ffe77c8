// Whole-task reads: the one column list of every task query and its mapping onto Task.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "db/database.h"
#include "db/sqlite.h"
#include "records/task.h"

namespace orvane {

// The 25 columns, in the order `row_to_task` reads them.
inline constexpr std::string_view TASK_COLUMNS =
    "id, title, priority, estimated_min, start_at, due_at, notes, scheduled_date, status, "
    "is_focused, focus_started_at, COALESCE(focus_state, 'focusing'), attention_message, "
    "source_app, source_bundle_id, source_window_title, source_pid, source_cwd, actual_sec, "
    "manual_order, created_at, updated_at, completed_at, deleted_at, recurrence";

// Reads one column of the current row into the field, as strictly as `sql::read_column` and with
// its errors. The text of plain ASCII, an integer and a NULL for an optional field are taken
// straight from SQLite, without the checked reader's intermediate copies; everything else (other
// UTF-8 text, a wrong storage class, a missing column) goes through that reader, which decides.
// For std::string, std::optional<std::string>, std::int64_t, std::optional<std::int64_t>, bool.
template <typename Field>
Status read_field(const sql::Statement& row, int column, Field& field);

// Reads columns 0, 1, 2 ... into the fields in order; the first failure stops the reading.
template <typename... Fields>
Status read_fields(const sql::Statement& row, Fields&... fields) {
    int column = 0;
    Status status;
    ((status = status ? read_field(row, column++, fields) : status), ...);
    return status;
}

// "SELECT <TASK_COLUMNS> FROM tasks " followed by the operation's own clauses.
std::string task_select(std::string_view clauses);

// Maps the current row of a TASK_COLUMNS query onto a Task (subtasks left empty). Strict: the
// error is the database layer's text for the first column that does not read, unprefixed.
Result<Task> row_to_task(const sql::Statement& row);

// Steps through a query, handing each row that `read` maps straight to `take`, so a caller that
// keeps only some rows, or sorts them into groups, never builds a list of all of them first. A
// failure of the first step (which runs the query) reads "{query_step}: {cause}", of a later step
// or of a row that does not map "{read_step}: {cause}"; the rows taken before it stay taken.
template <typename Read, typename Take>
Status for_each_row(sql::Statement& statement, std::string_view query_step,
                    std::string_view read_step, Read&& read, Take&& take) {
    for (bool first = true;; first = false) {
        auto stepped = statement.step();
        if (!stepped) return fail(step_error(first ? query_step : read_step, stepped.error()));
        if (!*stepped) return {};
        auto row = read(statement);
        if (!row) return fail(step_error(read_step, row.error()));
        take(std::move(*row));
    }
}

}  // namespace orvane
