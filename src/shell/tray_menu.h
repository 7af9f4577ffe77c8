// The tray icon and its menu: built once at start-up, then only retitled by `refresh_tray_menu`
// after every change of window mode, do-not-disturb, quick-capture shortcut or language.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "records/settings.h"
#include "shell/shell_context.h"
#include "shell/tray.h"

namespace orvane {

// Creates the four items (storing their handles in TrayMenuState), the menu and the icon. The
// first failure ends it: "tray item: {}", "tray sep: {}", "tray menu: {}" or "build tray: {}".
// The icon's handlers keep `context` for the rest of the run.
Status setup_tray(const std::shared_ptr<ShellContext>& context,
                  const std::shared_ptr<TrayBackend>& backend, const Settings& settings);

// Retitles the menu from the stored settings, with optional overrides of the window mode, the
// do-not-disturb state and the quick-capture shortcut. The caller must not hold DbState.
// Does nothing before the tray is built; never fails.
void refresh_tray_menu(const ShellContext& context, std::optional<std::string> mode,
                       std::optional<bool> dnd, std::optional<std::string> shortcut);

// A click on a menu item: "primary_window_action", "quick_capture", "presentation_dnd" or
// "quit"; other ids are ignored. Runs on the main loop.
void tray_menu_event_handler(const ShellContext& context, std::string_view item_id);

// An event of the icon itself; only a released left click acts: it brings the main panel back.
void tray_icon_event_handler(const ShellContext& context, TrayIconEvent event);

}  // namespace orvane
