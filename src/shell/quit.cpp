// The orderly quit.
#include "shell/quit.h"

#include "config/main_window.h"
#include "records/settings.h"

namespace orvane {

void quit_app(const ShellContext& context) {
    with_locked_store(context, [&](Database& db) {
        if (context.desktop.window(kMainWindowLabel)) {
            if (auto settings = db.get_settings()) {
                (void)context.windows.save_main_window_geometry(db, settings->window_mode);
            }
        }
        // Books each running interval up to now; a timer paused here is not counted again by a
        // later start or by a second quit.
        (void)db.pause_all_running_focus();
    });
    context.desktop.quit(0);
}

}  // namespace orvane
