// The task and subtask commands over the store; every rule about tasks lives in the store.
#include "app/task_commands.h"

#include "app/app_events.h"
#include "db/task_ops.h"

namespace orvane::task_commands {

// The null sink marks this as a read: nothing is announced even on success. The snapshot is built
// while the lock of the given guard is held, so its parts belong to one state of the store.
Result<Snapshot> get_snapshot(DbGuard& db, const std::string& logical_today) {
    return with_store(db, nullptr,
                      [&](Database& store) { return store.get_snapshot(logical_today); });
}

// The lambda may capture the input by reference because with_store runs it before returning. An
// error from the store, such as an empty title, comes back unchanged and sends no event.
Result<Task> create_task(EventSink& events, DbGuard& db, const CreateTaskInput& input) {
    return with_store(db, &events, [&](Database& store) { return store.create_task(input); });
}

Result<Task> update_task(EventSink& events, DbGuard& db, const UpdateTaskInput& input) {
    return with_store(db, &events, [&](Database& store) { return store.update_task(input); });
}

Result<Task> toggle_complete(EventSink& events, DbGuard& db, const std::string& id) {
    return with_store(db, &events, [&](Database& store) { return store.toggle_complete(id); });
}

// Unlike toggle_complete, the caller names the wanted state, which is handed to the store as it
// is.
Result<Task> set_task_completed(EventSink& events, DbGuard& db, const std::string& id,
                                bool completed) {
    return with_store(db, &events,
                      [&](Database& store) { return store.set_task_completed(id, completed); });
}

Result<Task> toggle_focus(EventSink& events, DbGuard& db, const std::string& id) {
    return with_store(db, &events, [&](Database& store) { return store.toggle_focus(id); });
}

Result<Task> stop_focus(EventSink& events, DbGuard& db, const std::string& id) {
    return with_store(db, &events, [&](Database& store) { return store.stop_focus(id); });
}

// The two fixed arguments are the caller's contract: the optional value after the message is left
// empty and automatic focus is off, so reporting a state such as "waiting" does not put the task
// into focus. An empty message is passed on as no message.
Result<Task> set_focus_state(EventSink& events, DbGuard& db, const std::string& id,
                             const std::string& focus_state,
                             const std::optional<std::string>& attention_message) {
    return with_store(db, &events, [&](Database& store) {
        return store.set_focus_state(id, focus_state, attention_message, std::nullopt,
                                     Database::AutoFocus::off);
    });
}

// A Status carries no value but still tests true on success, so with_store announces the deletion
// just as it does a returned task.
Status soft_delete_task(EventSink& events, DbGuard& db, const std::string& id) {
    return with_store(db, &events, [&](Database& store) { return store.soft_delete_task(id); });
}

Result<Task> restore_task(EventSink& events, DbGuard& db, const std::string& id) {
    return with_store(db, &events, [&](Database& store) { return store.restore_task(id); });
}

Result<Task> defer_task(EventSink& events, DbGuard& db, const std::string& id,
                        const std::string& mode, const std::string& logical_today) {
    return with_store(db, &events,
                      [&](Database& store) { return store.defer_task(id, mode, logical_today); });
}

// The action text is not checked here; the store refuses an unknown one, and then no event goes
// out.
Status rollover_tasks(EventSink& events, DbGuard& db, const std::string& action,
                      const std::vector<std::string>& ids, const std::string& logical_today) {
    return with_store(db, &events, [&](Database& store) {
        return store.rollover_tasks(action, ids, logical_today);
    });
}

// Success is what triggers the event, not a difference in the data, so an empty list of ids is
// announced too.
Status reorder_tasks(EventSink& events, DbGuard& db, const std::vector<std::string>& ordered_ids) {
    return with_store(db, &events,
                      [&](Database& store) { return store.reorder_tasks(ordered_ids); });
}

Result<Subtask> add_subtask(EventSink& events, DbGuard& db, const std::string& task_id,
                            const std::string& title) {
    return with_store(db, &events,
                      [&](Database& store) { return store.add_subtask(task_id, title); });
}

Result<Subtask> toggle_subtask(EventSink& events, DbGuard& db, const std::string& subtask_id) {
    return with_store(db, &events,
                      [&](Database& store) { return store.toggle_subtask(subtask_id); });
}

// An id that matches no subtask counts as success in the store and is therefore announced as well.
Status delete_subtask(EventSink& events, DbGuard& db, const std::string& subtask_id) {
    return with_store(db, &events,
                      [&](Database& store) { return store.delete_subtask(subtask_id); });
}

Status reorder_subtasks(EventSink& events, DbGuard& db, const std::string& task_id,
                        const std::vector<std::string>& ordered_ids) {
    return with_store(
        db, &events, [&](Database& store) { return store.reorder_subtasks(task_id, ordered_ids); });
}

// A read, so the sink is null; the lambda needs no capture.
Result<Settings> get_settings(DbGuard& db) {
    return with_store(db, nullptr, [](Database& store) { return store.get_settings(); });
}

// The default filter is passed and there is no parameter for a number of days, so the answer does
// not depend on one.
Result<std::vector<Task>> list_recent_tasks(DbGuard& db) {
    return with_store(db, nullptr, [](Database& store) { return store.list_tasks(TaskFilter{}); });
}

}  // namespace orvane::task_commands
