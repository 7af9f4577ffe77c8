// Window commands over the window features; the features decide the shapes and windows.
#include "app/window_commands.h"

#include "app/app_events.h"
#include "app/shell_parts.h"
#include "common/try.h"
#include "records/records.h"
#include "shell/source_window.h"
#include "shell/tray_menu.h"
#include "state/db_state.h"

namespace orvane {

// Carries out window requests by joining the task store, the window features and the event
// channel, and answers each with a CommandResult. Three commands read or change the store inside a
// lambda, whose return releases the DbState lock before the remaining window work starts. The
// reminder action instead keeps the lock from its store change until the update has been
// announced. A poisoned lock ends a command with an error, except after a window switch that
// already worked. The two getters read the shared popup state and leave the store alone.
CommandResult set_window_mode(AppContext& app, DbGuard& db, const std::string& mode) {
    WindowFeatures& windows = *app.shell_parts->windows;
    Result<std::string> applied = [&]() -> Result<std::string> {
        auto lock = db.lock();
        if (!lock) return fail(db_lock_poisoned_error());
        return windows.apply_window_mode(**lock, mode);
    }();
    if (!applied) return fail(applied.error());
    // Tests the mode the features report back, not the requested text, and the tray below gets
    // that same value.
    if (*applied == "capsule") windows.hide_capsule_preview();
    refresh_tray_menu(*app.shell_parts->context, *applied, std::nullopt, std::nullopt);
    return CommandValue(*applied);
}

CommandResult jump_to_source_window(AppContext& app, DbGuard& db, const std::string& id) {
    Result<Task> task = [&]() -> Result<Task> {
        auto lock = db.lock();
        if (!lock) return fail(db_lock_poisoned_error());
        return (*lock)->get_task_with_subtasks(id);
    }();
    if (!task) return fail(task.error());
    // The state as it was before the switch decides what follows it.
    const bool awaited_attention = task->focus_state == "needs_attention";

    // Checked after the task lookup, so a failed lookup is reported first even where no window
    // system exists.
    if (!app.source_windows) return fail("window switch failed: no window system");
    Result<std::string> label = activate_source_window(*app.source_windows, *task);
    if (!label) return fail(label.error());

    if (awaited_attention) {
        // The switch has already happened, so a lock that fails here only skips the state change
        // and its announcement; the label is still answered.
        if (auto lock = db.lock()) {
            (void)(*lock)->set_focus_state(id, "focusing", std::nullopt, std::nullopt,
                                           Database::AutoFocus::off);
            emit_tasks_updated(*app.events);
        }
    }
    return CommandValue(*label);
}

CommandResult show_capsule_preview(AppContext& app, DbGuard& db, CapsulePreviewPayload payload) {
    Result<Settings> settings = [&]() -> Result<Settings> {
        auto lock = db.lock();
        if (!lock) return fail(db_lock_poisoned_error());
        // A failed read turns into the defaults here, so a poisoned lock is the only error this
        // lambda returns.
        return (*lock)->get_settings().value_or(settings_default());
    }();
    if (!settings) return fail(settings.error());
    ORVANE_TRY(shown, app.shell_parts->windows->show_capsule_preview_window(*settings,
                                                                            std::move(payload)));
    return CommandValue::from_text(capsule_preview_payload_to_json(shown));
}

CommandResult handle_reminder_popup_action(AppContext& app, DbGuard& db,
                                           const ReminderPopupActionArgs& args) {
    // Comes before any lock or store work, so the popup is gone even when the action then fails.
    app.shell_parts->windows->hide_reminder_popup();
    // Also guards the dereferences of task_id below: without an id, "focus_task" skips the store
    // and is merely passed on as an event.
    const bool acts_on_task = !args.is_preview && args.task_id &&
                              (args.action == "defer_1h" || args.action == "focus_task");
    if (acts_on_task) {
        auto lock = db.lock();
        if (!lock) return fail(db_lock_poisoned_error());
        Status done = [&]() -> Status {
            Database& store = **lock;
            if (args.action == "defer_1h") {
                ORVANE_TRY_STATUS(store.defer_task(*args.task_id, "+1h", args.logical_today));
                return {};
            }
            // Focus starts or resumes the task's timer; a timer that runs already is left alone.
            ORVANE_TRY(task, store.get_task_with_subtasks(*args.task_id));
            // Both fields must be set: a focused task without a start time still goes on to
            // toggle_focus. This early return counts as success, so "tasks-updated" is sent
            // although nothing changed.
            if (task.is_focused && task.focus_started_at) return {};
            ORVANE_TRY_STATUS(store.toggle_focus(*args.task_id));
            return {};
        }();
        // A failed store change changed nothing: the page hears of it as the command's error.
        if (!done) return fail(done.error());
        emit_tasks_updated(*app.events);
    }
    const ReminderPopupAction action{args.action, args.kind, args.id, args.task_id,
                                     args.is_preview};
    app.events->emit_text(event_name::reminder_popup_action, reminder_popup_action_to_json(action));
    return CommandValue(nullptr);
}

CommandResult get_reminder_popup(AppContext& app) {
    ORVANE_TRY(state, app.window_state.reminder_popup.lock());
    // The first dereference goes through the lock to the optional, the second reaches the payload,
    // so this test must precede the conversion.
    if (!*state) return CommandValue(nullptr);
    return CommandValue::from_text(reminder_popup_payload_to_json(**state));
}

CommandResult get_capsule_preview(AppContext& app) {
    ORVANE_TRY(state, app.window_state.capsule_preview.lock());
    if (!*state) return CommandValue(nullptr);
    return CommandValue::from_text(capsule_preview_payload_to_json(**state));
}

}  // namespace orvane
