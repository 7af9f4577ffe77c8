// Bodies of the window commands that work through the window features (the window modes, the
// capsule, quick capture and the popups) and the shared state objects.
#pragma once

#include <optional>
#include <string>

#include "app/app_context.h"
#include "platform/commands.h"

namespace orvane {

// Under the DbState lock applies the mode; after it, hides the capsule preview for "capsule"
// and refreshes the tray. Answers the applied mode.
CommandResult set_window_mode(AppContext& app, DbGuard& db, const std::string& mode);

// Off the main loop. Reads the task under the lock, switches to its source window with the lock
// released, and only after a switch that worked puts a task waiting for attention back to
// "focusing" (announced with "tasks-updated"). Answers the task's source label.
CommandResult jump_to_source_window(AppContext& app, DbGuard& db, const std::string& id);

// Off the main loop. Reads the settings under the lock (the defaults when they cannot be read),
// then shows the preview with the lock released. Answers the payload as shown.
CommandResult show_capsule_preview(AppContext& app, DbGuard& db, CapsulePreviewPayload payload);

// Hides the popup; unless it is a preview, "defer_1h" and "focus_task" on a task run their
// store operation (its result dropped) and announce "tasks-updated" whatever it gave; then
// "reminder-popup-action" goes out. A poisoned lock answers "db lock poisoned" and sends
// nothing more.
struct ReminderPopupActionArgs {
    std::string action;
    std::string kind;
    std::string id;
    std::optional<std::string> task_id;
    bool is_preview = false;
    std::string logical_today;
};
CommandResult handle_reminder_popup_action(AppContext& app, DbGuard& db,
                                           const ReminderPopupActionArgs& args);

// The payloads the popup pages read on load, or null.
CommandResult get_reminder_popup(AppContext& app);
CommandResult get_capsule_preview(AppContext& app);

}  // namespace orvane
