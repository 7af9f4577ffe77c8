// Quick capture, clipboard, reminder card and shortcut commands.
#include "app/popup_commands.h"

#include <exception>
#include <utility>

#include "app/app_events.h"
#include "app/shell_parts.h"
#include "common/try.h"
#include "records/records.h"
#include "shell/tray_menu.h"

namespace orvane {

// Runs the page-facing work on the reminder card, the clipboard and the shortcuts, turning each
// outcome into a command result. The card's operations are assembled afresh for each use: the
// emitter shares ownership of the events, while the store lookup keeps a reference to the
// application, which must outlive it. That lookup yields null until set-up has stored a database
// handle. Settings are read or written under the store lock, and a poisoned lock ends the command
// with an error.
ReminderPopup reminder_popup_of(AppContext& app) {
    std::shared_ptr<DesktopEvents> events = app.events;
    return ReminderPopup{app.desktop,
                         [events](std::string_view event, std::string payload) {
                             events->emit_text(event, std::move(payload));
                         },
                         app.window_state.reminder_popup,
                         [&app] { return app.db.get().value_or(nullptr); }};
}

CommandResult show_reminder_popup(AppContext& app, DbGuard& db, ReminderPopupPayload payload) {
    Settings settings;
    {
        // The lock lives only in this block; the settings are copied out so that the card can be
        // placed without it.
        auto lock = db.lock();
        if (!lock) return fail(db_lock_poisoned_error());
        settings = (*lock)->get_settings().value_or(settings_default());
    }
    // An exception becomes a failed result here, while an ordinary failure returns with its own
    // text.
    try {
        ORVANE_TRY_STATUS(
            show_reminder_popup_window(reminder_popup_of(app), settings, std::move(payload)));
    } catch (const std::exception& error) {
        return fail(std::string("show reminder popup task: ") + error.what());
    }
    return CommandValue(nullptr);
}

CommandResult save_reminder_popup_position(AppContext& app, DbGuard& db) {
    auto lock = db.lock();
    if (!lock) return fail(db_lock_poisoned_error());
    ORVANE_TRY(settings, store_reminder_popup_position(reminder_popup_of(app), **lock));
    return CommandValue::from_text(settings_to_json(settings));
}

CommandResult read_clipboard_text(AppContext& app) {
    try {
        ORVANE_TRY(text, app.desktop.clipboard().read_text());
        return CommandValue(std::move(text));
    } catch (const std::exception& error) {
        return fail(std::string("clipboard task failed: ") + error.what());
    }
}

CommandResult update_shortcuts(AppContext& app, DbGuard& db, GlobalShortcuts* service,
                               const ShortcutTexts& texts) {
    ShortcutStatus status;
    ORVANE_TRY(previous, register_shortcuts(service, app.window_state.shortcuts, texts,
                                            OnRefusal::restore_previous, &status));

    // Reading and saving share one lock, so a settings change from another thread cannot fall
    // between them and be overwritten. The lambda's end releases it before shortcuts, tray or
    // windows are touched.
    Result<Settings> saved = [&]() -> Result<Settings> {
        auto lock = db.lock();
        if (!lock) return fail(db_lock_poisoned_error());
        ORVANE_TRY(settings, (*lock)->get_settings());
        settings.shortcut_quick_capture = texts.quick_capture;
        settings.shortcut_click_through = texts.click_through;
        settings.shortcut_toggle_mode = texts.toggle_mode;
        return (*lock)->save_settings(std::move(settings));
    }();
    if (!saved) {
        // The texts stay the old ones: so do the shortcuts.
        if (service != nullptr && previous) {
            restore_shortcuts(*service, app.window_state.shortcuts, *previous);
        }
        return fail(saved.error());
    }
    // Published only once the save has succeeded, so a failed save leaves the earlier status in
    // place. A status lock that cannot be taken is passed over without failing the command.
    if (auto stored = app.window_state.shortcut_status.lock()) **stored = status;
    refresh_tray_menu(*app.shell_parts->context, std::nullopt, std::nullopt,
                      saved->shortcut_quick_capture);
    emit_settings_updated(*app.events, *saved);
    return CommandValue::from_text(settings_to_json(*saved));
}

}  // namespace orvane
