// Body of `save_settings`.
#include "app/settings_commands.h"

#include <optional>
#include <utility>

#include "api_server/local_api.h"
#include "app/app_events.h"
#include "app/popup_commands.h"
#include "app/shell_parts.h"
#include "common/unicode_text.h"
#include "common/uuid.h"
#include "shell/main_window_features.h"
#include "shell/tray_menu.h"

namespace orvane {

namespace {

// The native side owns the local API's token (made only by the ensure and regenerate steps)
// and the main window's geometry (saved by its moves, which a page's record may predate): they
// are taken from the stored row whatever the page sends. Only when the stored row cannot be
// read does the page's geometry stand, and its token when it sent one.
void keep_native_keys(Database& store, Settings& incoming) {
    auto stored = store.get_settings();
    if (stored) {
        keep_native_window_keys(incoming, *stored);
        if (!trim_unicode_space(stored->ai_api_token).empty()) {
            incoming.ai_api_token = stored->ai_api_token;
            return;
        }
    } else if (!trim_unicode_space(incoming.ai_api_token).empty()) {
        return;
    }
    incoming.ai_api_token = new_token_hex();
}

}  // namespace

CommandResult save_settings(AppContext& app, DbGuard& db, Settings settings) {
    Result<Settings> saved = [&]() -> Result<Settings> {
        auto lock = db.lock();
        if (!lock) return fail(db_lock_poisoned_error());
        keep_native_keys(**lock, settings);
        return (*lock)->save_settings(std::move(settings));
    }();
    if (!saved) return fail(saved.error());

    // The record is saved: everything that follows it runs whatever the local API does, and a
    // failed restart is reported last.
    Status restarted;
    if (auto api = app.api_server.get(); api && *api) restarted = start_api_server(**api, *saved);
    if (app.autostart) {
        (void)(saved->autostart_enabled ? app.autostart->enable() : app.autostart->disable());
    }
    reposition_reminder_popup(reminder_popup_of(app), *saved);
    refresh_tray_menu(*app.shell_parts->context, saved->window_mode, std::nullopt,
                      saved->shortcut_quick_capture);
    emit_settings_updated(*app.events, *saved);
    if (!restarted) return fail(restarted.error());
    return CommandValue::from_text(settings_to_json(*saved));
}

}  // namespace orvane
