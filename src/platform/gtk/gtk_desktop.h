// The GTK 3 / WebKitGTK desktop: the main loop, one shared web context serving the packed pages,
// windows hosting web views, and the bridge between them and the native commands.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "config/assets.h"
#include "platform/bridge.h"
#include "platform/desktop.h"
#include "platform/gtk/main_queue.h"
#include "platform/window_registry.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitAutomationSession WebKitAutomationSession;
typedef struct _WebKitWebView WebKitWebView;

namespace orvane {

class GtkWebWindow;
class GtkNotifications;
class GtkMessageDialogs;

struct GtkDesktopOptions {
    const AssetTable* assets = nullptr;         // the build's packed pages when null
    const CommandRegistry* commands = nullptr;  // required; outlives the desktop
    std::string application_name = "orvane";    // for the notification server
    // Where the web views keep their website data (local storage and the rest), shared by every
    // window and kept across runs; empty leaves WebKit's own default place.
    std::string website_data_dir;
    // Driven by WebKit's WebDriver service: the context allows automation and every window's web
    // view is controlled by the session. Honoured only by builds with the automation mode
    // (ORVANE_AUTOMATION); other builds have none of it.
    bool automation = false;
};

class GtkDesktop : public Desktop {
  public:
    // On the thread that will run the main loop. Fails when no X display can be opened.
    static Result<std::unique_ptr<GtkDesktop>> create(GtkDesktopOptions options);
    ~GtkDesktop() override;
    GtkDesktop(const GtkDesktop&) = delete;
    GtkDesktop& operator=(const GtkDesktop&) = delete;

    // Runs the main loop until `quit`; returns its exit code. Tasks posted and timers set for
    // later that have not run by then never run.
    int run();

    // Closes every window, drops the web context and waits for the engine's processes to end,
    // turning the loop meanwhile: at most `kEngineEndBound`, after which a page process still
    // running is killed (the network process, which writes the pages' storage, never is). For
    // after `run` and the application's own exit steps; the destructor does it otherwise.
    void end();

    Result<std::shared_ptr<Window>> create_window(const WindowDefinition& definition) override;
    std::shared_ptr<Window> window(std::string_view label) override;
    std::vector<std::string> window_labels() override;
    void emit(std::string_view event, const nlohmann::json& payload) override;
    void emit_text(std::string_view event, std::string payload_json) override;
    void post(std::function<void()> task) override;
    void post_delayed(std::chrono::milliseconds delay, std::function<void()> task) override;
    bool on_main_thread() const override;
    void quit(int exit_code) override;
    Notifications& notifications() override;
    MessageDialogs& dialogs() override;
    FileDialogs& file_dialogs() override;
    Clipboard& clipboard() override;

    // Runs `work` on the main thread and hands back its answer; off the main thread it waits.
    // After the main loop has ended, "shell stopped".
    template <typename F>
    auto on_main(F&& work) -> decltype(work()) {
        return m_queue->call(std::forward<F>(work));
    }

    const std::shared_ptr<MainQueue>& queue() const { return m_queue; }
    const Bridge& bridge() const { return *m_bridge; }
    WebKitWebContext* web_context() const { return m_context; }
    // Whether the windows' web views are made for a WebDriver session.
    bool controlled_by_automation() const { return m_automation; }

  private:
    friend class GtkWebWindow;
    explicit GtkDesktop(GtkDesktopOptions options);
    static void serve_page_request(WebKitURISchemeRequest* request, void* self);
    void allow_automation();
    static WebKitWebView* automation_web_view(WebKitAutomationSession* session, void* self);
    void forget_window(const std::string& label);
    void drop_delayed_tasks();

    // How long the end waits for the engine's processes: well inside the 10 s after which a
    // page process that lost its connection aborts on its own.
    static constexpr std::chrono::milliseconds kEngineEndBound{5000};
    struct DelayedTask;

    GtkDesktopOptions m_options;
    std::shared_ptr<MainQueue> m_queue;
    WebKitWebContext* m_context = nullptr;
    bool m_automation = false;
    std::unique_ptr<Bridge> m_bridge;
    std::unique_ptr<GtkNotifications> m_notifications;
    std::unique_ptr<GtkMessageDialogs> m_dialogs;
    std::unique_ptr<FileDialogs> m_file_dialogs;
    std::unique_ptr<Clipboard> m_clipboard;

    WindowRegistry<GtkWebWindow> m_windows;
    std::set<unsigned> m_delayed;  // the timers of post_delayed not yet run; main thread only
    std::mutex m_mutex;            // guards m_exit_code
    std::optional<int> m_exit_code;
};

}  // namespace orvane
