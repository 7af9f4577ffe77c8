// Set-up and end of the desktop application: the set-up step run when the event loop starts,
// the start-up maintenance thread and the exit event.
#pragma once

#include <chrono>
#include <string>

#include "api_server/local_api.h"
#include "app/app_context.h"
#include "common/data_dir.h"
#include "common/result.h"
#include "db/database.h"
#include "platform/global_shortcuts.h"
#include "shell/away_watcher.h"
#include "shell/tray.h"
#include "state/db_state.h"

namespace orvane {

struct SetupOptions {
    EnvLookup env = process_env();
    StoreTime store_time;
    // The pause before the maintenance thread purges the trash and makes the day's backup.
    std::chrono::milliseconds maintenance_delay = std::chrono::seconds(3);
    LocalApiOptions local_api;
    // The desktop's tray and away probe; without one the application runs without a tray or
    // without the away watcher.
    std::shared_ptr<TrayBackend> tray;
    std::shared_ptr<AwayProbe> away_probe;
    std::chrono::milliseconds away_interval = kAwayTickInterval;
    // Starts the desktop's global-shortcut service with the handler of the three shortcuts;
    // without one the application runs without global shortcuts.
    std::function<Result<std::shared_ptr<GlobalShortcuts>>(ShortcutHandler)> start_shortcuts;
};

// The set-up step: opens the store in the data directory, reads the start-up settings, puts the
// store behind DbState, shows the main window and starts the background work. Only resolving
// the data directory and opening the store can fail, and then nothing else has happened.
Status setup_app(AppContext& app, const SetupOptions& options);

// "Failed to setup app: {}": the line written before the process ends with kFatalExitCode.
std::string setup_failed_message(const std::string& cause);
inline constexpr int kFatalExitCode = 101;

// Body of the maintenance thread: after `delay`, under the DbState lock, purges the trash and
// makes the day's backup; skipped when the lock is poisoned.
void startup_trash_purge_thread(DbState db, std::chrono::milliseconds delay);

// The exit event: tells the away watcher to stop, stops the local API, then checkpoints and
// closes the store (waiting at most `store_wait` for its lock); afterwards events from threads
// that are still running go nowhere.
void on_run_exit(AppContext& app, std::chrono::milliseconds store_wait = std::chrono::seconds{10});

// After the exit event, on the main thread, before the desktop's end turns the loop once more for
// the web engine's processes: the tray goes (its icon leaves at once) and the global shortcuts
// are given back, so that nothing the user does meanwhile reaches the application that has ended.
void release_desktop_hooks(AppContext& app);

}  // namespace orvane
