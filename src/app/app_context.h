// The application handle every command body, handler and background thread is given: the desktop
// (windows, events, exit), the shared state objects and the slots the set-up step fills.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "app/url_opener.h"
#include "common/background.h"
#include "common/events.h"
#include "common/result.h"
#include "platform/desktop.h"
#include "platform/desktop_services.h"
#include "platform/global_shortcuts.h"
#include "platform/installed_fonts.h"
#include "platform/window_activation.h"
#include "state/away_watcher_stop.h"
#include "state/db_state.h"
#include "state/window_features.h"
#include "state/window_state.h"

namespace orvane {

// A value put in place once (by the set-up step) and read from any thread afterwards.
template <typename T>
class SetOnce {
  public:
    void set(T value) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_value = std::move(value);
    }
    std::optional<T> get() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_value;
    }

  private:
    mutable std::mutex m_mutex;
    std::optional<T> m_value;
};

// Forwards events to the desktop until the desktop goes away at the end of the run; threads that
// outlive the event loop (the away watcher, the local API's connections) then send into nothing.
class DesktopEvents final : public EventSink {
  public:
    explicit DesktopEvents(Desktop& desktop) : m_desktop(&desktop) {}
    void emit(std::string_view event, const nlohmann::json& payload) override;
    // Sends a record already written as JSON text, so it keeps its declared key order.
    void emit_text(std::string_view event, std::string payload_json);
    void detach();

  private:
    std::mutex m_mutex;
    Desktop* m_desktop;
};

// Runs the asynchronous commands off the main thread; nothing waits for them.
class TaskRunner {
  public:
    virtual ~TaskRunner() = default;
    // False when no thread could be started for the task. What escapes the task is reported as
    // "{what}: {text}" and handed to `on_escape`; the task must own what it uses.
    virtual bool spawn(std::string_view what, std::function<void()> task,
                       EscapeHandler on_escape) = 0;
};

// A detached thread per task (`start_background`): tasks are rare (dialogs, clipboard, window
// creation) and may wait on the user for as long as they like without holding up one another.
class ThreadTaskRunner final : public TaskRunner {
  public:
    bool spawn(std::string_view what, std::function<void()> task, EscapeHandler on_escape) override;
};

class ApiServerState;
struct ShellParts;

struct AppContext {
    AppContext(Desktop& desktop_ref, TaskRunner& runner)
        : desktop(desktop_ref),
          events(std::make_shared<DesktopEvents>(desktop_ref)),
          tasks(runner) {}

    Desktop& desktop;
    std::shared_ptr<DesktopEvents> events;
    TaskRunner& tasks;

    WindowSideState window_state;
    // The tray, do-not-disturb, quitting and the shortcut actions, built with the handle by
    // `make_app_context`.
    std::shared_ptr<ShellParts> shell_parts;
    // Put in place by the set-up step; commands that come before it fail with the bridge's
    // state error.
    SetOnce<DbState> db;
    SetOnce<std::shared_ptr<ApiServerState>> api_server;
    SetOnce<AwayWatcherStop> away_watcher_stop;
    // The global-shortcut service once the set-up step started it; null when it could not.
    SetOnce<std::shared_ptr<GlobalShortcuts>> global_shortcuts;
    // Start at login; none where the desktop offers no way to it.
    std::shared_ptr<Autostart> autostart;
    // Starts the desktop's handler for a checked web address.
    UrlLauncher open_url = launch_with_xdg_open;
    // Brings other applications' windows forward (the jump to a task's source window); none
    // where the desktop has no window system to ask.
    std::shared_ptr<WindowActivation> source_windows;
    // The installed font families, for the settings' font choice; none where the desktop cannot
    // list them.
    InstalledFontLister installed_fonts;

    // DbState for a command, or the bridge's error naming the parameter `state`.
    Result<DbState> db_for(std::string_view command) const;
};

// Makes the window features over a handle that is still being built: its desktop, events and
// window-side state are in place, its shell parts are not.
using WindowFeaturesFactory = std::function<std::unique_ptr<WindowFeatures>(AppContext&)>;

// The application handle with its shell parts, over the window features `make_windows` makes.
std::shared_ptr<AppContext> make_app_context(Desktop& desktop, TaskRunner& tasks,
                                             const WindowFeaturesFactory& make_windows);

}  // namespace orvane
