// Export of the whole plan as a JSON backup, its import back into the store in one transaction,
// and the day's plan as a Markdown checklist.
#include <cstdlib>
#include <unordered_set>

#include "common/time_format.h"
#include "common/try.h"
#include "common/uuid.h"
#include "db/task_ops_internal.h"

namespace orvane {

using namespace task_ops;

namespace {

// Status and focus state of an imported task: trimmed, ASCII lower case, known words only.
std::string imported_status(std::string_view status) {
    std::string word = ascii_lower(trim_white_space(status));
    return word == "completed" || word == "abandoned" ? word : "pending";
}

std::string imported_focus_state(std::string_view state) {
    std::string word = ascii_lower(trim_white_space(state));
    return word == "needs_attention" || word == "waiting" ? word : "focusing";
}

// The focus columns of a stored row, which an import keeps.
struct StoredFocus {
    bool is_focused = false;
    std::optional<std::string> focus_started_at;
};

Result<std::optional<StoredFocus>> read_stored_focus(const sql::Connection& connection,
                                                     const std::string& id) {
    ORVANE_TRY(query,
               sql::Statement::prepare(
                   connection, "SELECT is_focused, focus_started_at FROM tasks WHERE id = ?1", id));
    ORVANE_TRY(row, query.step());
    if (!row) return std::optional<StoredFocus>{};
    StoredFocus focus;
    if (auto read = sql::read_columns(query, focus.is_focused, focus.focus_started_at); !read) {
        return fail(read.error());
    }
    return std::optional<StoredFocus>{std::move(focus)};
}

// Whole minutes of focus time, halves rounded away from zero.
std::int64_t rounded_minutes(std::int64_t seconds) {
    return seconds >= 0 ? (seconds + 30) / 60 : -((-seconds + 30) / 60);
}

}  // namespace

Result<std::string> Database::export_payload() const {
    ORVANE_TRY(subtasks, list_all_subtasks());
    auto query = sql::Statement::prepare(
        m_connection,
        task_select("WHERE deleted_at IS NULL ORDER BY scheduled_date DESC, manual_order ASC"));
    if (!query) return fail(step_error("prepare export", query.error()));
    ORVANE_TRY(tasks, read_task_rows(*query, "query export", "read export row"));
    for (Task& task : tasks) task.subtasks = subtasks.take(task.id);

    ExportPayload payload;
    payload.version = kExportVersion;
    payload.exported_at = now_stamp();
    ORVANE_TRY(settings, get_settings());
    payload.settings = std::move(settings);
    // A backup file is no place for the local API's bearer token.
    payload.settings.ai_api_token.clear();
    payload.tasks = std::move(tasks);
    return export_payload_to_pretty(payload);
}

Result<std::size_t> Database::import_payload(std::string_view text) {
    auto payload = deserialize_export_payload(text);
    if (!payload) return fail("无效的备份 JSON: " + payload.error());
    // A later version may mean its fields differently; reading it as this one could store
    // something else than the file says.
    if (payload->version != kExportVersion) {
        return fail(ErrorKind::invalid_input,
                    "导入失败：不支持的备份版本 " + std::to_string(payload->version) +
                        "，本应用只读取版本 " + std::to_string(kExportVersion));
    }

    // The running local API keeps its token: a token in the document (an old file, or one made
    // elsewhere) is never taken over. Without a readable token a new one is drawn.
    Settings settings = std::move(payload->settings);
    auto current = get_settings();
    if (current && !trim_white_space(current->ai_api_token).empty()) {
        settings.ai_api_token = current->ai_api_token;
    } else {
        settings.ai_api_token = new_token_hex();
    }

    SysTime instant = now();
    auto imported = transaction("begin import tx", "commit import", [&]() -> Status {
        std::unordered_set<std::string_view> seen_ids;
        for (const Task& task : payload->tasks) {
            if (trim_white_space(task.id).empty() || trim_white_space(task.title).empty()) {
                return fail("导入失败：备份中存在空 ID 或空标题的任务");
            }
            // Two tasks of one id would leave only the later one while the count said both.
            if (!seen_ids.insert(task.id).second) {
                return fail(ErrorKind::invalid_input, "导入失败：备份中存在重复 ID 的任务");
            }
            std::string status = imported_status(task.status);
            auto stored = read_stored_focus(m_connection, task.id);
            if (!stored) return fail(step_error("import task", stored.error()));

            auto upserted = sql::execute(
                m_connection,
                "INSERT INTO tasks (id, title, priority, estimated_min, start_at, due_at, notes, "
                "scheduled_date, status, is_focused, focus_started_at, focus_state, "
                "attention_message, source_app, source_bundle_id, source_window_title, "
                "source_pid, source_cwd, actual_sec, manual_order, created_at, updated_at, "
                "completed_at, deleted_at, recurrence) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                "?9, 0, NULL, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, "
                "?23) ON CONFLICT(id) DO UPDATE SET title = excluded.title, "
                "priority = excluded.priority, estimated_min = excluded.estimated_min, "
                "start_at = excluded.start_at, due_at = excluded.due_at, notes = excluded.notes, "
                "scheduled_date = excluded.scheduled_date, status = excluded.status, "
                "focus_state = excluded.focus_state, "
                "attention_message = excluded.attention_message, "
                "source_app = excluded.source_app, source_bundle_id = excluded.source_bundle_id, "
                "source_window_title = excluded.source_window_title, "
                "source_pid = excluded.source_pid, source_cwd = excluded.source_cwd, "
                "actual_sec = excluded.actual_sec, manual_order = excluded.manual_order, "
                "updated_at = excluded.updated_at, completed_at = excluded.completed_at, "
                "deleted_at = excluded.deleted_at, recurrence = excluded.recurrence",
                task.id, task.title, normalize_priority(task.priority), task.estimated_min,
                task.start_at, task.due_at, task.notes, task.scheduled_date, status,
                imported_focus_state(task.focus_state), task.attention_message, task.source_app,
                task.source_bundle_id, task.source_window_title, task.source_pid, task.source_cwd,
                task.actual_sec, task.manual_order, task.created_at, task.updated_at,
                task.completed_at, task.deleted_at, normalize_recurrence(task.recurrence));
            if (!upserted) return fail(step_error("import task", upserted.error()));

            // A stored row keeps its focus only while it stays a pending task out of the trash;
            // otherwise its running time is booked and its focus ends, as when it was completed,
            // abandoned or deleted in the application.
            bool may_stay_in_focus = status == "pending" && !task.deleted_at;
            if (*stored && (*stored)->is_focused && !may_stay_in_focus) {
                std::int64_t actual_sec =
                    accumulate_focus((*stored)->focus_started_at, task.actual_sec, instant);
                auto unfocused = sql::execute(
                    m_connection,
                    "UPDATE tasks SET is_focused = 0, focus_started_at = NULL, actual_sec = ?1 "
                    "WHERE id = ?2",
                    actual_sec, task.id);
                if (!unfocused) return fail(step_error("import task", unfocused.error()));
            }

            auto cleared =
                sql::execute(m_connection, "DELETE FROM subtasks WHERE task_id = ?1", task.id);
            if (!cleared) return fail(step_error("clear subtasks on import", cleared.error()));
            for (const Subtask& subtask : task.subtasks) {
                if (trim_white_space(subtask.id).empty() ||
                    trim_white_space(subtask.title).empty()) {
                    continue;
                }
                // An id already stored under this task is updated in place. One that another
                // task holds stays with that task: the imported subtask is stored under a new
                // id, so neither task loses a subtask.
                auto inserted = sql::execute(
                    m_connection,
                    "INSERT INTO subtasks (id, task_id, title, completed, sort_order, created_at) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(id) DO UPDATE SET "
                    "title = excluded.title, completed = excluded.completed, "
                    "sort_order = excluded.sort_order WHERE subtasks.task_id = excluded.task_id",
                    subtask.id, task.id, subtask.title, subtask.completed, subtask.sort_order,
                    subtask.created_at);
                if (inserted && *inserted == 0) {
                    inserted =
                        sql::execute(m_connection,
                                     "INSERT INTO subtasks (id, task_id, title, completed, "
                                     "sort_order, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                     new_uuid_v4(), task.id, subtask.title, subtask.completed,
                                     subtask.sort_order, subtask.created_at);
                }
                if (!inserted) return fail(step_error("import subtask", inserted.error()));
            }
        }
        // The settings are part of the same all-or-nothing change.
        ORVANE_TRY_STATUS(save_settings(std::move(settings)));
        return {};
    });
    if (!imported) return fail(imported.error());
    return payload->tasks.size();
}

Result<std::string> Database::daily_summary_markdown(std::string_view logical_today) const {
    ORVANE_TRY(snapshot, get_snapshot(logical_today));

    std::string text = "# Orvane 今日计划 (" + std::string(logical_today) + ")\n\n";
    text += "## 待办任务\n\n";
    bool any_pending = false;
    for (const Task& task : snapshot.today_tasks) {
        if (task.status != "pending") continue;
        any_pending = true;
        text += "- [ ] [" + task.priority + "] " + task.title;
        if (task.estimated_min) text += " · 预估 " + std::to_string(*task.estimated_min) + "m";
        text += '\n';
        for (const Subtask& subtask : task.subtasks) {
            text += std::string("  - [") + (subtask.completed ? "x" : " ") + "] " + subtask.title +
                    '\n';
        }
    }
    if (!any_pending) text += "- （暂无待办任务）\n";

    text += "\n## 已完成\n\n";
    bool any_completed = false;
    for (const Task& task : snapshot.today_tasks) {
        if (task.status != "completed") continue;
        any_completed = true;
        text += "- [x] [" + task.priority + "] " + task.title + "（实际 " +
                std::to_string(rounded_minutes(task.actual_sec)) + "m";
        if (task.estimated_min) text += " / 预估 " + std::to_string(*task.estimated_min) + "m";
        text += "）\n";
    }
    if (!any_completed) text += "- （暂无已完成任务）\n";
    return text;
}

}  // namespace orvane
