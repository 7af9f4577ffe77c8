// Pieces shared by the store's task, subtask, focus, plan, recurrence and import operations:
// text trimming and case rules, subtask and task row reading, and the focus-limit test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/unicode_text.h"
#include "db/database.h"
#include "db/sqlite.h"
#include "db/task_ops.h"
#include "db/task_rows.h"
#include "db/text_rules.h"
#include "records/records.h"

namespace orvane::task_ops {

// The cause put after "task not found ({id}): " and "subtask not found: " for a missing row.
inline constexpr std::string_view kNoRows = "Query returned no rows";

inline constexpr std::int64_t kFocusLimit = 4;

// The subtask columns, in the order `read_subtask` maps them.
inline constexpr std::string_view kSubtaskColumns =
    "id, task_id, title, completed, sort_order, created_at";

// Lower case by the Unicode simple case mapping (the task list's search).
std::string unicode_lower(std::string_view text);

// One row of `kSubtaskColumns`.
Result<Subtask> read_subtask(const sql::Statement& statement);

// Steps through a query of `kSubtaskColumns` or `TASK_COLUMNS` rows. A failure of the first step
// (which runs the query) is prefixed with `query_step`, a later one or a row that does not map
// with `read_step`.
Result<std::vector<Subtask>> read_subtask_rows(sql::Statement& statement,
                                               std::string_view query_step,
                                               std::string_view read_step);
Result<std::vector<Task>> read_task_rows(sql::Statement& statement, std::string_view query_step,
                                         std::string_view read_step);

// "SELECT <kSubtaskColumns> FROM subtasks " followed by the clauses.
std::string subtask_select(std::string_view clauses);

// The rows of a query of `kSubtaskColumns`, grouped by task id in the order they come.
Result<SubtaskMap> read_subtask_map(sql::Statement& query);

// The focus-limit test: fails when four or more pending, not deleted tasks are in focus. An
// unreadable count does not block.
Status check_focus_limit(const sql::Connection& connection);

// Ends the task's running interval at `instant`: books it into the daily focus logs and runs
// `update` with the task's new actual_sec as ?1 and `values` as ?2, ?3 ... Both happen in one
// transaction ("begin {step} tx" / "commit {step} tx"), so a failed update books nothing that a
// retry would book again. A failed update reads "{step}: {cause}".
template <typename... Values>
Status end_running_interval(Database& db, const Task& task, SysTime instant, std::string_view step,
                            std::string_view update, const Values&... values) {
    std::string name(step);
    return db.transaction("begin " + name + " tx", "commit " + name + " tx", [&]() -> Status {
        std::int64_t actual_sec = db.accumulate_focus(task, instant);
        auto updated = sql::execute(db.connection(), update, actual_sec, values...);
        if (!updated) return fail(step_error(step, updated.error()));
        return {};
    });
}

// `MAX(manual_order) + 1` over the tasks that are not deleted; 0 when there is none or the read
// fails.
std::int64_t next_manual_order(const sql::Connection& connection);

}  // namespace orvane::task_ops
