// Bodies of the task and subtask commands: one store operation each under the DbState lock,
// announcing a successful change with "tasks-updated" before the lock is released.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/app_events.h"
#include "common/events.h"
#include "common/result.h"
#include "records/records.h"
#include "state/db_state.h"

namespace orvane {

// Takes the lock (failing with "db lock poisoned" when it is poisoned), runs `operation` on the
// store and, when `announce_to` is given and the operation succeeded, sends "tasks-updated"
// while the lock is still held, so a page answering the event reads the finished change.
template <typename Operation>
auto with_store(DbGuard& db, EventSink* announce_to, Operation&& operation)
    -> decltype(operation(std::declval<Database&>())) {
    auto lock = db.lock();
    if (!lock) return fail(db_lock_poisoned_error());
    auto result = operation(**lock);
    if (result && announce_to != nullptr) emit_tasks_updated(*announce_to);
    return result;
}

namespace task_commands {

Result<Snapshot> get_snapshot(DbGuard& db, const std::string& logical_today);
Result<Task> create_task(EventSink& events, DbGuard& db, const CreateTaskInput& input);
Result<Task> update_task(EventSink& events, DbGuard& db, const UpdateTaskInput& input);
Result<Task> toggle_complete(EventSink& events, DbGuard& db, const std::string& id);
Result<Task> set_task_completed(EventSink& events, DbGuard& db, const std::string& id,
                                bool completed);
Result<Task> toggle_focus(EventSink& events, DbGuard& db, const std::string& id);
Result<Task> stop_focus(EventSink& events, DbGuard& db, const std::string& id);
// No source-window information and automatic focus off: a task out of focus stays out.
Result<Task> set_focus_state(EventSink& events, DbGuard& db, const std::string& id,
                             const std::string& focus_state,
                             const std::optional<std::string>& attention_message);
Status soft_delete_task(EventSink& events, DbGuard& db, const std::string& id);
Result<Task> restore_task(EventSink& events, DbGuard& db, const std::string& id);
Result<Task> defer_task(EventSink& events, DbGuard& db, const std::string& id,
                        const std::string& mode, const std::string& logical_today);
Status rollover_tasks(EventSink& events, DbGuard& db, const std::string& action,
                      const std::vector<std::string>& ids, const std::string& logical_today);
Status reorder_tasks(EventSink& events, DbGuard& db, const std::vector<std::string>& ordered_ids);
Result<Subtask> add_subtask(EventSink& events, DbGuard& db, const std::string& task_id,
                            const std::string& title);
Result<Subtask> toggle_subtask(EventSink& events, DbGuard& db, const std::string& subtask_id);
// Succeeds, and announces, also when no subtask has that id.
Status delete_subtask(EventSink& events, DbGuard& db, const std::string& subtask_id);
Status reorder_subtasks(EventSink& events, DbGuard& db, const std::string& task_id,
                        const std::vector<std::string>& ordered_ids);

// The store reads the settings and history views use.
Result<Settings> get_settings(DbGuard& db);
// Every task that is not deleted; `days` is accepted and not used.
Result<std::vector<Task>> list_recent_tasks(DbGuard& db);

}  // namespace task_commands
}  // namespace orvane
