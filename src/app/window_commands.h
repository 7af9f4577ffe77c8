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
