// The shell's parts built from the desktop application's handle.
#include "app/shell_parts.h"

#include <functional>
#include <utility>

#include "app/app_context.h"
#include "shell/main_window_features.h"

namespace orvane {

// Ties the window features and the shell context to one application handle. The context refers to
// the application's state instead of copying it, so the application must outlive its callbacks.
// The store is looked up at each call, which lets the context exist before set-up opens the
// database.
ShellParts::ShellParts(AppContext& app, std::unique_ptr<WindowFeatures> window_features)
    : windows(std::move(window_features)),
      context(std::make_shared<ShellContext>(ShellContext{
          app.desktop,
          *app.events,
          [&app] { return app.db.get().value_or(nullptr); },
          app.window_state.presentation_dnd,
          app.window_state.click_through,
          app.window_state.shortcuts,
          tray_menu,
          *windows,
          [&app](std::function<void()> work) {
              return app.tasks.spawn("shell", std::move(work), {});
          },
          process_env(),
          &app.window_state.shortcut_status,
          windows,
      })) {}

// Passed by run_desktop_app to make_app_context as the factory for the window features.
std::unique_ptr<WindowFeatures> make_main_window_features(AppContext& app) {
    return std::make_unique<MainWindowFeatures>(app.desktop, app.window_state);
}

}  // namespace orvane
