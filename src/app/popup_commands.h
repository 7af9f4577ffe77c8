// Bodies of the quick-capture, clipboard, reminder-card and shortcut commands.
#pragma once

#include <string>

#include "app/app_context.h"
#include "platform/commands.h"
#include "platform/global_shortcuts.h"
#include "shell/global_shortcuts.h"
#include "shell/reminder_popup_window.h"

namespace orvane {

// The reminder card's operations over the application's desktop, events and state.
ReminderPopup reminder_popup_of(AppContext& app);

// The card for `payload`, placed by the stored settings (their defaults when they cannot be
// read); the store lock is released before any window is touched.
CommandResult show_reminder_popup(AppContext& app, DbGuard& db, ReminderPopupPayload payload);

// A dragged card's place saved as its custom position; the settings as they then are.
CommandResult save_reminder_popup_position(AppContext& app, DbGuard& db);

// The clipboard's text, "" when it holds none.
CommandResult read_clipboard_text(AppContext& app);

// Registers the three shortcuts (the previous set comes back when one is refused), then stores
// their texts as received. Should the store fail after the registration, the previous set is
// registered again, so what is active and what the settings say never differ. Then the tray and
// every window follow.
CommandResult update_shortcuts(AppContext& app, DbGuard& db, GlobalShortcuts* service,
                               const ShortcutTexts& texts);

}  // namespace orvane
