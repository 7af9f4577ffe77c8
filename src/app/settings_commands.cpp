// Body of `save_settings`.
#include "app/settings_commands.h"

#include <optional>
#include <utility>

#include "api_server/local_api.h"
#include "app/app_events.h"
#include "app/shell_parts.h"
#include "common/unicode_text.h"
#include "common/uuid.h"
#include "shell/main_window_features.h"
#include "shell/tray_menu.h"

namespace orvane {

namespace {

// A page that sends no token keeps the stored one; with none stored a new one is made. A token
// that was sent is kept exactly, white space included.
void fill_token(Database& store, Settings& incoming) {
    if (!trim_unicode_space(incoming.ai_api_token).empty()) return;
    Settings stored = store.get_settings().value_or(settings_default());
    incoming.ai_api_token =
        trim_unicode_space(stored.ai_api_token).empty() ? new_token_hex() : stored.ai_api_token;
}

}  // namespace

CommandResult save_settings(AppContext& app, DbGuard& db, Settings settings) {
    Result<Settings> saved = [&]() -> Result<Settings> {
        auto lock = db.lock();
        if (!lock) return fail(db_lock_poisoned_error());
        fill_token(**lock, settings);
        // The page's record may be older than the window's last move or mode switch.
        if (auto stored = (*lock)->get_settings()) keep_native_window_keys(settings, *stored);
        return (*lock)->save_settings(std::move(settings));
    }();
    if (!saved) return fail(saved.error());

    if (auto api = app.api_server.get(); api && *api) {
        if (auto restarted = start_api_server(**api, *saved); !restarted) {
            return fail(restarted.error());
        }
    }
    // Start at login and the reminder popup's new place follow the saved record here once the
    // start-at-login service and the popup window are part of the build.
    refresh_tray_menu(*app.shell_parts->context, saved->window_mode, std::nullopt,
                      saved->shortcut_quick_capture);
    emit_settings_updated(*app.events, *saved);
    return CommandValue::from_text(settings_to_json(*saved));
}

}  // namespace orvane
