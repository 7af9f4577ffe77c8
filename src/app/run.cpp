// The desktop application: assembles the desktop, the command table and the configuration, runs the
// set-up step when the event loop starts, and ends through the exit event.
#include "app/run.h"

#include <glib-unix.h>
#include <malloc.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "app/command_table.h"
#include "app/lifecycle.h"
#include "app/shell_parts.h"
#include "app/single_instance.h"
#include "common/data_dir.h"
#include "common/try.h"
#include "config/assets.h"
#include "config/identity.h"
#include "config/main_window.h"
#include "platform/gtk/display_loss.h"
#include "platform/gtk/fontconfig_fonts.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/x11_global_shortcuts.h"
#include "platform/gtk/x11_window_activation.h"
#include "platform/xdg_autostart.h"
#include "shell/gtk/gtk_tray.h"
#include "shell/gtk/x11_away_probe.h"
#include "shell/shell_context.h"

namespace orvane {

namespace {

constexpr std::size_t kConfigurationStack = 8 * 1024 * 1024;
constexpr int kMallocArenas = 4;

// What the desktop is built from: the packed pages and the one window of the configuration.
struct Configuration {
    const AssetTable* assets = nullptr;
    WindowDefinition main_window;
};

struct ConfigurationJob {
    Configuration configuration;
    bool failed = false;
};

void* build_configuration(void* raw) {
    auto* job = static_cast<ConfigurationJob*>(raw);
    try {
        job->configuration.assets = &packed_asset_table();
        job->configuration.main_window = main_window_definition();
        // A build without its start page cannot show anything.
        if (!packed_asset(*job->configuration.assets, "/index.html")) job->failed = true;
    } catch (const std::exception&) {
        job->failed = true;
    }
    return nullptr;
}

int fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return kFatalExitCode;
}

// The configuration is built on a thread of its own with a large stack, and waited for.
Result<Configuration> build_configuration_on_large_stack() {
    ConfigurationJob job;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kConfigurationStack);
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, build_configuration, &job);
    pthread_attr_destroy(&attributes);
    if (created != 0) return fail("unable to create thread with 8MiB stack");
    pthread_join(thread, nullptr);
    if (job.failed) return fail("the generated configuration failed during its creation");
    return job.configuration;
}

// SIGTERM, SIGINT and SIGHUP end the application through the same exit path as the loop ending.
gboolean on_end_signal(gpointer desktop) {
    static_cast<Desktop*>(desktop)->quit(0);
    return G_SOURCE_CONTINUE;
}

// A second start on the same data directory asks this one to bring its main window forward.
// The handler is installed before the instance lock is taken and does nothing until the
// application is assembled.
struct ShowRequests {
    std::weak_ptr<AppContext> app;
};

gboolean on_show_request(gpointer raw) {
    const auto* requests = static_cast<ShowRequests*>(raw);
    if (auto app = requests->app.lock()) show_and_focus_main(*app->shell_parts->context);
    return G_SOURCE_CONTINUE;
}

// One desktop process per data directory. Returns the exit code of a start that must end here: a
// second start, once the running instance has been asked to show its window.
std::optional<int> claim_or_hand_over(InstanceClaim& claim) {
    const auto data_dir = app_data_dir(process_env());
    // Without a data directory the set-up step fails and says why.
    if (!data_dir) return std::nullopt;
    claim = claim_instance(*data_dir);
    if (claim.role == InstanceRole::unavailable) {
        std::fprintf(stderr, "Instance lock warning: %s\n", claim.error.c_str());
    }
    if (claim.role != InstanceRole::already_running) return std::nullopt;
    if (auto failed = ask_to_show_main_window(claim.holder)) {
        std::fprintf(
            stderr,
            "Orvane is already running (process %d) and could not be asked to show itself: %s\n",
            static_cast<int>(claim.holder), failed->c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int run_desktop_app(DesktopStart start) {
    // Each thread that serves the local API would otherwise get a malloc arena of its own (up
    // to eight per core), each keeping what it freed for its own later use; a few shared arenas
    // let the memory of a burst of requests go back to the system once the burst is over.
    ::mallopt(M_ARENA_MAX, kMallocArenas);
    // Kept for the process's life; the lock ends with it.
    static ShowRequests show_requests;
    g_unix_signal_add(kShowMainWindowSignal, on_show_request, &show_requests);
    InstanceClaim instance;
    if (auto handed_over = claim_or_hand_over(instance)) return *handed_over;

    auto configuration = build_configuration_on_large_stack();
    if (!configuration) return fatal(configuration.error());

    // The registry outlives the desktop, which dispatches into it; its handlers hold the
    // application handle.
    CommandRegistry commands;
    ThreadTaskRunner tasks;
    // The pages' local storage lives beside the database; without a data directory the set-up
    // step fails anyway and says why.
    const auto data_dir = app_data_dir(process_env());
    auto desktop = GtkDesktop::create(
        GtkDesktopOptions{configuration->assets, &commands, "orvane",
                          data_dir ? (*data_dir / "webview").string() : "", start.automation});
    if (!desktop) return fatal("error while building Orvane: " + desktop.error());
    GtkDesktop& gtk = **desktop;

    // The window features come with their backend, like the tray and the away probe below.
    auto app = make_app_context(gtk, tasks, make_main_window_features);
    app->source_windows = std::make_shared<X11WindowActivation>();
    app->installed_fonts = fontconfig_font_families;
    // Start at login starts this very executable, without arguments.
    if (auto executable = current_executable_path()) {
        app->autostart = std::make_shared<XdgAutostart>(process_env(), *executable,
                                                        std::string(kPackageName) + ".desktop",
                                                        std::string(kProductName));
    }
    install_command_table(commands, app);
    show_requests.app = app;

    if (auto main = gtk.create_window(configuration->main_window); !main) {
        return fatal("error while building Orvane: " + main.error());
    }

    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(signal_number, on_end_signal, &gtk);
    }
    // As at logout: no main loop can go on without the display, but the exit steps still run,
    // so api.json does not outlive the process and the store is closed. The loss may meet the
    // main thread while it holds the store's lock, so the close waits for it only briefly.
    end_on_display_loss([weak = std::weak_ptr<AppContext>(app)] {
        if (auto running = weak.lock()) on_run_exit(*running, std::chrono::seconds{2});
    });

    gtk.post([app, &gtk] {
        SetupOptions options;
        options.tray = std::make_shared<GtkTrayBackend>();
        options.away_probe = std::make_shared<X11AwayProbe>();
        options.start_shortcuts =
            [queue =
                 gtk.queue()](ShortcutHandler handler) -> Result<std::shared_ptr<GlobalShortcuts>> {
            ORVANE_TRY(started, X11GlobalShortcuts::create(queue, std::move(handler)));
            return std::shared_ptr<GlobalShortcuts>(std::move(started));
        };
        auto status = setup_app(*app, options);
        if (!status) {
            std::fprintf(stderr, "%s\n", setup_failed_message(status.error()).c_str());
            gtk.quit(kFatalExitCode);
        }
    });
    const int exit_code = gtk.run();
    on_run_exit(*app);
    // The end below turns the loop for the web engine alone: what could still reach the
    // application through it (the tray, the global shortcuts, a second start's request, the loss
    // of the display, whose exit steps have run) is let go of first.
    release_desktop_hooks(*app);
    show_requests.app.reset();
    end_on_display_loss({});
    // The windows and the web engine's processes go while the application is still whole.
    gtk.end();
    return exit_code;
}

}  // namespace orvane
