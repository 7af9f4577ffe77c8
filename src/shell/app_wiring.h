// The shell's parts as the desktop application keeps them for the whole run, built from the
// application handle. Header-only so that the shell's library stays below the application's.
//
// Where each piece is called:
// - `run`: `auto parts = std::make_shared<ShellParts>(*app);` kept beside the application handle
//   for the whole run (the command bodies reach `parts->context`).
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

#include <functional>
#include <memory>
#include <utility>

#include "app/app_context.h"
#include "shell/interim_window_features.h"
#include "shell/shell_context.h"
#include "shell/tray.h"

namespace orvane {

struct ShellParts {
    // `app` must outlive these parts.
    explicit ShellParts(AppContext& app)
        : windows(app.shell, *app.events, app.window_state),
          context(std::make_shared<ShellContext>(ShellContext{
              app.shell,
              *app.events,
              [&app] { return app.db.get().value_or(nullptr); },
              app.window_state.presentation_dnd,
              app.window_state.click_through,
              app.window_state.shortcuts,
              tray_menu,
              windows,
              [&app](std::function<void()> work) { return app.tasks.spawn(std::move(work)); },
              process_env(),
          })) {}

    ShellParts(const ShellParts&) = delete;
    ShellParts& operator=(const ShellParts&) = delete;

    // The four tray items once the tray is built.
    TrayMenuState tray_menu{"tray lock poisoned"};
    // Until the window modes, capsule and quick capture bring their own.
    InterimWindowFeatures windows;
    std::shared_ptr<ShellContext> context;
};

}  // namespace orvane
