// What the shell's page-less parts (tray, presentation do-not-disturb, quitting, the global
// shortcuts' actions) are given: the desktop shell, the shared state objects and the window
// features they call.
// The desktop application builds it from its own handle: see shell/app_wiring.h.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/db_state.h"
#include "common/data_dir.h"
#include "common/events.h"
#include "common/guarded.h"
#include "common/result.h"
#include "platform/shell.h"
#include "shell/tray.h"

namespace orvane {

// The window features of the panel, the capsule, quick capture and the popups that the tray,
// do-not-disturb, quitting and the shortcuts call. Window errors are texts; callers here ignore
// most of them.
class WindowFeatures {
  public:
    virtual ~WindowFeatures() = default;
    // The caller holds the DbState lock across the call. Stores `windowMode`, shapes and shows
    // the main window, sends "window-mode-changed"; returns the mode applied.
    virtual Result<std::string> apply_window_mode(Database& db, std::string_view mode) = 0;
    // The caller holds the DbState lock. Saves the main window's geometry for `mode`.
    virtual Status save_main_window_geometry(Database& db, std::string_view mode) = 0;
    // Stores click-through, applies it to the main window, sends "click-through-changed".
    virtual Result<bool> set_click_through(bool enabled) = 0;
    // Each forgets what it shows and hides its window when it exists; never fails.
    virtual void hide_capsule_preview() = 0;
    virtual void hide_reminder_popup() = 0;
    virtual void hide_quick_capture() = 0;
    // Hides the visible quick-capture window, else creates (first use) and shows it.
    virtual Status toggle_quick_capture_window() = 0;
};

using ShortcutSlots = std::array<std::optional<RegisteredShortcut>, 3>;

struct ShellContext {
    Shell& shell;
    EventSink& events;
    // DbState once the set-up step has opened the store; null before.
    std::function<DbState()> db;
    Guarded<bool>& presentation_dnd;
    Guarded<bool>& click_through;
    Guarded<ShortcutSlots>& shortcuts;
    TrayMenuState& tray_menu;
    WindowFeatures& windows;
    // Starts a short-lived detached thread; false when none could be created.
    std::function<bool(std::function<void()>)> spawn;
    // LC_ALL, LC_MESSAGES and LANG for the tray's language.
    EnvLookup env = process_env();
};

// Runs `work(Database&)` under the DbState lock; false (and nothing run) when there is no store
// yet or its lock is poisoned.
template <typename Work>
bool with_locked_store(const ShellContext& context, Work&& work) {
    DbState db = context.db ? context.db() : nullptr;
    if (!db) return false;
    auto store = db->lock();
    if (!store) return false;
    work(**store);
    return true;
}

// Runs `work` on a short-lived thread of its own; the application cannot go on without one, so
// a thread that cannot be created ends the process with "failed to spawn thread" (code 101).
void spawn_or_exit(const ShellContext& context, std::function<void()> work);

// Shows the main window and gives it the focus; errors are dropped.
void show_and_focus_main(const ShellContext& context);

// Switches presentation do-not-disturb off when it is on and announces it with
// "presentation-dnd-changed" false. A poisoned state counts as off. Returns whether it was on.
bool leave_presentation_dnd(const ShellContext& context);

// Under the DbState lock, applies the panel when `to_panel`, else the other shape than the
// stored one (the panel from "capsule", the capsule from anything else). Nothing when there is
// no store, its lock is poisoned or the settings cannot be read. Returns the mode asked for.
std::optional<std::string> switch_window_mode(const ShellContext& context, bool to_panel);

// Presentation do-not-disturb as the state reads it; off when its lock is poisoned.
bool presentation_dnd_on(const ShellContext& context);

}  // namespace orvane
