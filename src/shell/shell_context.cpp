// Small steps shared by the tray, do-not-disturb and the shortcut actions.
#include "shell/shell_context.h"

#include <cstdio>
#include <cstdlib>

#include "common/event_names.h"
#include "records/settings.h"

namespace orvane {

void spawn_or_exit(const ShellContext& context, std::function<void()> work) {
    // An empty `spawn` function counts as a failure just as a false return does; both fall through
    // to the exit.
    if (context.spawn && context.spawn(std::move(work))) return;
    std::fputs("failed to spawn thread\n", stderr);
    // `_Exit` runs no destructors and no atexit handlers, so nothing here waits on locks or
    // threads still in use.
    std::_Exit(101);
}

void spawn_window_work(const ShellContext& context, std::function<void(WindowFeatures&)> work) {
    // The closure takes copies of the owner and the work, not `context`, whose lifetime may end
    // before the thread runs. A null owner drops the work silently.
    spawn_or_exit(context, [windows = context.windows_owner, work = std::move(work)] {
        if (windows) work(*windows);
    });
}

void show_and_focus_main(const ShellContext& context) {
    context.windows.show_main_window(WindowFeatures::Focus::take);
}

std::optional<std::string> switch_window_mode(const ShellContext& context, bool to_panel) {
    std::optional<std::string> mode;
    // Runs before the call returns, so capturing `mode` by reference is sound; with no usable
    // store it stays empty.
    with_locked_store(context, [&](Database& db) {
        auto settings = db.get_settings();
        if (!settings) return;
        // With `to_panel` false, "capsule" gives "panel" and "panel" gives "capsule". Set before
        // the apply, so the mode is returned even if applying it fails.
        mode = (to_panel || settings->window_mode == "capsule") ? "panel" : "capsule";
        (void)context.windows.apply_window_mode(db, *mode);
    });
    return mode;
}

bool presentation_dnd_on(const ShellContext& context) {
    auto state = context.presentation_dnd.lock();
    return state && **state;
}

bool leave_presentation_dnd(const ShellContext& context) {
    {
        auto state = context.presentation_dnd.lock();
        if (!state || !**state) return false;
        **state = false;
    }
    // Sent after the inner scope has released the lock, so a listener that reads the flag does not
    // meet it still held.
    context.events.emit(event_name::presentation_dnd_changed, false);
    return true;
}

}  // namespace orvane
