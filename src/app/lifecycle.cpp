// The set-up step, the start-up maintenance thread and the exit event.
#include "app/lifecycle.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "api_server/local_api.h"
#include "app/app_events.h"
#include "app/shell_parts.h"
#include "common/background.h"
#include "common/try.h"
#include "config/main_window.h"
#include "records/settings.h"
#include "shell/global_shortcuts.h"
#include "shell/shortcut_actions.h"
#include "shell/tray_menu.h"

namespace orvane {

namespace {

// The settings the rest of the start-up works from: the token is made when it is missing; when
// that cannot be saved, whatever can be read; when nothing can, the defaults.
Settings read_startup_settings(Database& store) {
    if (auto ensured = store.ensure_ai_api_token()) return std::move(*ensured);
    if (auto stored = store.get_settings()) return std::move(*stored);
    return settings_default();
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(kFatalExitCode);
}

// Starts work off the main thread, or ends the process: the application cannot run without it.
void spawn_or_die(std::string_view what, std::function<void()> body) {
    if (!start_background(what, std::move(body))) die("failed to spawn thread");
}

// The service with the shortcuts' handler, then the three texts of the start-up settings; both
// only warn when they fail.
void start_global_shortcuts(AppContext& app, const SetupOptions& options,
                            const Settings& settings) {
    Result<GlobalShortcuts*> service = fail("no global-shortcut service on this desktop");
    if (options.start_shortcuts) {
        std::shared_ptr<ShellContext> context = app.shell_parts->context;
        auto started = options.start_shortcuts([context](const ShortcutPress& press) {
            global_shortcut_handler(*context, registered_shortcut(press.accelerator), press.state);
        });
        if (started) {
            app.global_shortcuts.set(*started);
            service = started->get();
        } else {
            service = fail(started.error());
        }
    }
    if (auto warning = setup_global_shortcuts(service, app.window_state.shortcuts, settings,
                                              &app.window_state.shortcut_status)) {
        std::fprintf(stderr, "%s\n", warning->c_str());
    }
}

// Closes the readers, then checkpoints and closes the writer, so that the database file alone
// holds every commit and the -wal file is empty. The writer's lock is waited for at most `wait`,
// on a thread of its own: the holder may be the very thread that ends the application (a lost
// display meets the main thread wherever it is). A store left open keeps its commits safe in
// the log.
Status close_store(const DbState& db, std::chrono::milliseconds wait) {
    db->readers().close();
    auto closed = std::make_shared<std::promise<Status>>();
    std::future<Status> done = closed->get_future();
    try {
        std::thread([db, closed] {
            auto lock = db->lock();
            closed->set_value(lock ? (*lock)->close() : Status(fail(lock.error())));
        }).detach();
    } catch (const std::system_error& error) {
        return fail(std::string("close store: ") + error.what());
    }
    if (done.wait_for(wait) != std::future_status::ready) {
        return fail("close store: the store is busy");
    }
    return done.get();
}

}  // namespace

std::string setup_failed_message(const std::string& cause) {
    return "Failed to setup app: " + cause;
}

Status setup_app(AppContext& app, const SetupOptions& options) {
    auto data_dir = app_data_dir(options.env);
    if (!data_dir) {
        return fail(
            "app_data_dir: no data directory: neither APPDATA, XDG_DATA_HOME nor HOME is set");
    }
    ORVANE_TRY(opened, Database::open(*data_dir, options.store_time));

    Settings settings = read_startup_settings(opened);
    DbState db = make_db_state(std::move(opened));
    app.db.set(db);

    auto api = new_api_server_state(*data_dir, db, make_api_change_callback(app.events),
                                    options.local_api);
    api->set_attention_emitter(make_focus_attention_pulse_emitter(app.events));
    api->set_activity_emitter(make_ai_activity_emitter(app.events));
    if (auto started = start_api_server(*api, settings); !started) {
        std::fprintf(stderr, "AI API server startup warning: %s\n", started.error().c_str());
    }
    app.api_server.set(api);

    // Sizes, places and shows the main window for the first time; the result is not needed.
    if (auto lock = db->lock()) {
        (void)app.shell_parts->windows->apply_window_mode(**lock, settings.window_mode);
    }

    start_global_shortcuts(app, options, settings);

    if (options.tray) {
        if (auto built = setup_tray(app.shell_parts->context, options.tray, settings); !built) {
            std::fprintf(stderr, "Tray setup warning: %s\n", built.error().c_str());
        }
    }

    spawn_or_die("start-up maintenance", [db, delay = options.maintenance_delay] {
        startup_trash_purge_thread(db, delay);
    });

    auto stop = std::make_shared<std::atomic<bool>>(false);
    app.away_watcher_stop.set(stop);
    if (options.away_probe) {
        auto started = start_away_watcher(stop, db, app.events, options.away_probe, system_clock(),
                                          options.away_interval);
        if (!started) die(started.error());
    }

    // Moves, close and focus loss save the main window's geometry; closing it ends the
    // application through the normal exit path.
    app.shell_parts->windows->install_main_window_events(
        [&app] { return app.db.get().value_or(nullptr); },
        [&desktop = app.desktop] { desktop.quit(0); });
    return {};
}

void startup_trash_purge_thread(DbState db, std::chrono::milliseconds delay) {
    std::this_thread::sleep_for(delay);
    auto lock = db->lock();
    if (!lock) return;
    (*lock)->run_maintenance();
}

void on_run_exit(AppContext& app, std::chrono::milliseconds store_wait) {
    if (auto stop = app.away_watcher_stop.get()) (*stop)->store(true);
    if (auto api = app.api_server.get(); api && *api) stop_api_server(**api);
    // After the local API, so no request of it writes after the close.
    if (auto db = app.db.get(); db && *db) {
        if (auto closed = close_store(*db, store_wait); !closed) {
            std::fprintf(stderr, "Store close warning: %s\n", closed.error().c_str());
        }
    }
    app.events->detach();
}

void release_desktop_hooks(AppContext& app) {
    if (auto shortcuts = app.global_shortcuts.get(); shortcuts && *shortcuts) {
        (*shortcuts)->unregister_all();
    }
    std::optional<TrayMenuHandles> tray;
    if (auto state = app.shell_parts->tray_menu.lock()) tray = std::exchange(**state, std::nullopt);
    // The tray's items and icon go here, outside its lock.
}

}  // namespace orvane
