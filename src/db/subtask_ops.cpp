// Subtask operations of the store: add, delete, toggle (which may complete or reopen the task) and
// reorder a task's checklist.
#include "common/try.h"
#include "common/uuid.h"
#include "db/store_errors.h"
#include "db/task_ops_internal.h"

namespace orvane {

using namespace task_ops;

namespace {

// Flips the subtask, then completes or reopens its task when the checklist says so.
Status flip_subtask(Database& db, Subtask& subtask) {
    bool completed = !subtask.completed;
    auto toggled = sql::execute(db.connection(), "UPDATE subtasks SET completed = ?1 WHERE id = ?2",
                                completed, subtask.id);
    if (!toggled) return fail(step_error("toggle subtask", toggled.error()));
    subtask.completed = completed;

    // The task follows its checklist unless the user turned that off; settings that cannot be
    // read count as the default (on). Failed reads below leave the task as it is.
    auto settings = db.get_settings();
    if (settings && !settings->auto_complete_on_subtasks_done) return {};

    auto counts = sql::Statement::prepare(
        db.connection(),
        "SELECT COUNT(*), COALESCE(SUM(CASE WHEN completed = 0 THEN 1 ELSE 0 END), 0) "
        "FROM subtasks WHERE task_id = ?1",
        subtask.task_id);
    if (!counts) return {};
    auto row = counts->step();
    if (!row || !*row) return {};
    auto total = counts->integer(0);
    auto open = counts->integer(1);
    if (!total || !open || *total == 0) return {};

    auto task = db.get_task_with_subtasks(subtask.task_id);
    if (!task) return {};
    bool complete_task = *open == 0 && task->status == "pending";
    bool reopen_task = *open > 0 && task->status == "completed";
    if (complete_task || reopen_task) {
        if (auto followed = db.toggle_complete(subtask.task_id); !followed) {
            return fail(followed.error());
        }
    }
    return {};
}

}  // namespace

Result<Subtask> Database::add_subtask(std::string_view task_id, std::string_view title) {
    std::string_view trimmed = trim_white_space(title);
    if (trimmed.empty())
        return fail(ErrorKind::invalid_input, std::string(store_error::empty_subtask_title));
    ORVANE_TRY_STATUS(get_task_with_subtasks(task_id));

    Subtask subtask;
    subtask.id = new_uuid_v4();
    subtask.task_id = std::string(task_id);
    subtask.title = std::string(trimmed);
    subtask.completed = false;
    subtask.created_at = now_stamp();
    subtask.sort_order = 0;
    if (auto next = sql::Statement::prepare(
            m_connection,
            "SELECT COALESCE(MAX(sort_order), -1) + 1 FROM subtasks WHERE task_id = ?1", task_id);
        next) {
        if (auto row = next->step(); row && *row) {
            if (auto order = next->integer(0)) subtask.sort_order = *order;
        }
    }

    auto inserted = sql::execute(
        m_connection,
        "INSERT INTO subtasks (id, task_id, title, completed, sort_order, created_at) "
        "VALUES (?1, ?2, ?3, 0, ?4, ?5)",
        subtask.id, subtask.task_id, subtask.title, subtask.sort_order, subtask.created_at);
    if (!inserted) return fail(step_error("add subtask", inserted.error()));
    return subtask;
}

Status Database::delete_subtask(std::string_view subtask_id) {
    auto deleted = sql::execute(m_connection, "DELETE FROM subtasks WHERE id = ?1", subtask_id);
    if (!deleted) return fail(step_error("delete subtask", deleted.error()));
    return {};
}

Result<Subtask> Database::toggle_subtask(std::string_view subtask_id) {
    Subtask subtask;
    {
        // Only a missing row is "not found"; a failed read is reported as a read error.
        auto query =
            sql::Statement::prepare(m_connection, subtask_select("WHERE id = ?1"), subtask_id);
        if (!query) return fail(step_error("read subtask", query.error()));
        auto row = query->step();
        if (!row) return fail(step_error("read subtask", row.error()));
        if (!*row) return fail(ErrorKind::not_found, step_error("subtask not found", kNoRows));
        auto read = read_subtask(*query);
        if (!read) return fail(step_error("read subtask", read.error()));
        subtask = std::move(*read);
    }

    // The flip and the task's completion or reopening it causes succeed or fail together.
    auto toggled = transaction("begin toggle subtask tx", "commit toggle subtask tx",
                               [&]() -> Status { return flip_subtask(*this, subtask); });
    if (!toggled) return fail(toggled.error());
    return subtask;
}

Status Database::reorder_subtasks(std::string_view task_id,
                                  const std::vector<std::string>& subtask_ids) {
    return transaction("begin reorder_subtasks tx", "commit reorder_subtasks", [&]() -> Status {
        for (std::size_t i = 0; i < subtask_ids.size(); ++i) {
            auto moved = sql::execute(
                m_connection, "UPDATE subtasks SET sort_order = ?1 WHERE id = ?2 AND task_id = ?3",
                static_cast<std::int64_t>(i), subtask_ids[i], task_id);
            if (!moved) {
                return fail(step_error("reorder subtask " + subtask_ids[i], moved.error()));
            }
        }
        return {};
    });
}

}  // namespace orvane
