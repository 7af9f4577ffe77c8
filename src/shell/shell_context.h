// What the shell's page-less parts (tray, presentation do-not-disturb, quitting, the global
// shortcuts' actions) are given: the desktop, the shared state objects and the window
// features they call.
// The desktop application builds it from its own handle: see app/shell_parts.h.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/data_dir.h"
#include "common/events.h"
#include "common/guarded.h"
#include "common/result.h"
#include "platform/desktop.h"
#include "shell/tray.h"
#include "state/db_state.h"
#include "state/window_features.h"
#include "state/window_state.h"

namespace orvane {

struct ShellContext {
    Desktop& desktop;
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
    // What became of each global shortcut at the last registration, so that the tray never
    // offers a refused one; null where nobody keeps it (the tray then shows the stored text).
    Guarded<ShortcutStatus>* shortcut_status = nullptr;
    // `windows` as work started off the main thread holds it: such work may outlive the caller.
    std::shared_ptr<WindowFeatures> windows_owner = nullptr;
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

// Runs `work` with the window features on a short-lived thread (as `spawn_or_exit`); the thread
// holds the window features, so they outlive a caller that goes first.
void spawn_window_work(const ShellContext& context, std::function<void(WindowFeatures&)> work);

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
