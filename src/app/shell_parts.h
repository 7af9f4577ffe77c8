// The shell's parts as the desktop application keeps them for the whole run, built from the
// application handle and the window features the application chose.
//
// Where each piece is called:
// - `make_app_context`: the parts are made with the handle and kept beside it for the whole run
//   (the command bodies reach `parts->context` and `parts->windows`).
// - `setup_app`, after the shortcuts: `setup_tray(parts->context, <tray backend>, settings)`;
//   on failure write "Tray setup warning: {}" and go on. The backend is `GtkTrayBackend` on the
//   desktop (shell/gtk/gtk_tray.h) and `FakeTrayBackend` in tests.
// - `setup_app`, after AwayWatcherStop is made: `start_away_watcher(stop, db, app.events,
//   <probe>)`, the probe `X11AwayProbe` on the desktop (shell/gtk/x11_away_probe.h); its error
//   is fatal ("failed to spawn thread", exit code 101).
// - Commands: "quit_app" -> `quit_app(*parts->context)`, "set_presentation_dnd" ->
//   `set_presentation_dnd(*parts->context, enabled)`; both answer null.
// - Every tray refresh (mode switch, settings save, shortcut update, import) ->
//   `refresh_tray_menu(*parts->context, mode, dnd, shortcut)` with DbState released.
// - The global-shortcut service -> `global_shortcut_handler(*parts->context, shortcut, state)`.
#pragma once

#include <memory>

#include "shell/shell_context.h"
#include "shell/tray.h"
#include "state/window_features.h"

namespace orvane {

struct AppContext;

struct ShellParts {
    // `app` must outlive these parts; `window_features` must not be null.
    ShellParts(AppContext& app, std::unique_ptr<WindowFeatures> window_features);

    ShellParts(const ShellParts&) = delete;
    ShellParts& operator=(const ShellParts&) = delete;

    // The four tray items once the tray is built.
    TrayMenuState tray_menu{"tray lock poisoned"};
    // The window features the application chose (make_app_context); never null.
    // Shared with the work the shell starts off the main thread, which may outlive a caller.
    std::shared_ptr<WindowFeatures> windows;
    std::shared_ptr<ShellContext> context;
};

// The main window's features (shell/main_window_features.h) over the handle's desktop and
// and window-side state.
std::unique_ptr<WindowFeatures> make_main_window_features(AppContext& app);

}  // namespace orvane
