// In-memory desktop for tests: windows that record every operation, events kept per window,
// notifications and message boxes recorded, posted tasks run on demand.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bridge.h"
#include "platform/desktop.h"
#include "platform/fake_services.h"
#include "platform/window_registry.h"

namespace orvane {

struct ReceivedEvent {
    std::string name;
    std::string payload;  // JSON text as the page receives it
    bool operator==(const ReceivedEvent&) const = default;
};

// What a fake window currently is; logical pixels.
struct FakeWindowState {
    WindowDefinition definition;
    bool visible = false;
    bool focused = false;
    bool closed = false;
    bool resizable = true;
    bool always_on_top = false;
    bool decorated = true;
    bool skip_taskbar = false;
    bool focusable = true;
    bool ignore_cursor_events = false;
    bool view_held = false;
    std::chrono::milliseconds view_hold_limit{0};  // of the last hold
    std::string title;
    LogicalSize size;
    std::optional<LogicalSize> min_size;
    std::optional<LogicalSize> max_size;
    LogicalPosition position;
    int drag_count = 0;
};

class FakeDesktop;

class FakeWindow : public Window {
  public:
    FakeWindow(FakeDesktop& desktop, const WindowDefinition& definition);

    const std::string& label() const override { return m_label; }
    Status show() override;
    Status hide() override;
    Status set_focus() override;
    Status close() override;
    Result<bool> is_visible() override;
    Result<bool> is_focused() override;
    Status set_title(const std::string& title) override;
    Result<std::string> title() override;
    Status set_size(LogicalSize size) override;
    Status set_min_size(std::optional<LogicalSize> size) override;
    Status set_max_size(std::optional<LogicalSize> size) override;
    Status set_position(LogicalPosition position) override;
    Result<PhysicalPosition> outer_position() override;
    Result<PhysicalPosition> inner_position() override;
    Result<PhysicalSize> outer_size() override;
    Result<PhysicalSize> inner_size() override;
    Result<double> scale_factor() override;
    Result<std::optional<Monitor>> current_monitor() override;
    Result<std::optional<Monitor>> primary_monitor() override;
    Status set_resizable(bool resizable) override;
    Result<bool> is_resizable() override;
    Status set_always_on_top(bool on_top) override;
    Result<bool> is_always_on_top() override;
    Result<bool> is_decorated() override;
    Status set_skip_taskbar(bool skip) override;
    Status set_focusable(bool focusable) override;
    Status set_ignore_cursor_events(bool ignore) override;
    void start_dragging(std::function<void(Status)> ended) override;
    Status hold_view(std::chrono::milliseconds at_most) override;
    Status release_view() override;
    void set_event_handler(std::function<void(const WindowEvent&)> handler) override;

    // ---- test controls ----
    FakeWindowState state() const;
    std::vector<ReceivedEvent> events() const;
    void clear_events();
    // The names of the operations called so far ("set_size", "show", ...), in call order.
    std::vector<std::string> operations() const;
    void clear_operations();
    // Every later call of the named operation ("set_size", "show", ...) fails with `error`.
    void fail_operation(std::string operation, std::string error);
    // Hands an event to the installed handler, as the window system would.
    void fire(const WindowEvent& event);

  private:
    friend class FakeDesktop;
    Status check(std::string_view operation) const;  // m_mutex held
    Result<PhysicalPosition> physical_position(std::string_view operation);
    Result<PhysicalSize> physical_size(std::string_view operation);
    void deliver(ReceivedEvent event);

    FakeDesktop& m_desktop;
    const std::string m_label;
    mutable std::mutex m_mutex;
    FakeWindowState m_state;
    std::vector<ReceivedEvent> m_events;
    std::vector<std::string> m_operations;
    std::map<std::string, std::string, std::less<>> m_failures;
    std::function<void(const WindowEvent&)> m_handler;
};

class FakeNotifications : public Notifications {
  public:
    void show(const Notification& notification, std::function<void(Status)> done) override;
    std::vector<Notification> shown() const;

  private:
    mutable std::mutex m_mutex;
    std::vector<Notification> m_shown;
};

class FakeMessageDialogs : public MessageDialogs {
  public:
    // Answers every box at once with `answer` ("Ok" unless set).
    void ask(const MessageBox& box, std::function<void(Result<std::string>)> answer) override;
    void set_answer(Result<std::string> answer);
    std::vector<MessageBox> asked() const;

  private:
    mutable std::mutex m_mutex;
    Result<std::string> m_answer = std::string("Ok");
    std::vector<MessageBox> m_asked;
};

class FakeDesktop : public Desktop {
  public:
    // `commands` must outlive the desktop.
    explicit FakeDesktop(const CommandRegistry& commands);
    ~FakeDesktop() override;

    Result<std::shared_ptr<Window>> create_window(const WindowDefinition& definition) override;
    std::shared_ptr<Window> window(std::string_view label) override;
    std::vector<std::string> window_labels() override;
    void emit(std::string_view event, const nlohmann::json& payload) override;
    void emit_text(std::string_view event, std::string payload_json) override;
    void post(std::function<void()> task) override;
    // Kept until the test runs it with run_delayed(); the delay is recorded.
    void post_delayed(std::chrono::milliseconds delay, std::function<void()> task) override;
    bool on_main_thread() const override;
    void quit(int exit_code) override;
    Notifications& notifications() override { return m_notifications; }
    MessageDialogs& dialogs() override { return m_dialogs; }
    FileDialogs& file_dialogs() override { return m_file_dialogs; }
    Clipboard& clipboard() override { return m_clipboard; }

    // ---- test controls ----
    // A page call through the bridge, as the web view would make it; waits up to `timeout`
    // for an asynchronous answer ("no answer" when none came).
    CommandResult invoke(std::string_view window_label, std::string_view name,
                         nlohmann::json args = nlohmann::json::object(),
                         PageOrigin origin = PageOrigin::Local,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::shared_ptr<FakeWindow> fake_window(std::string_view label);
    // Runs the posted tasks (including those they post) on the calling thread.
    void run_posted();
    // Runs the delayed tasks posted so far, in the order they were posted, then the posted ones;
    // returns their delays.
    std::vector<std::chrono::milliseconds> run_delayed();
    std::optional<int> quit_code() const;
    void set_monitors(Monitor primary, std::optional<Monitor> current = std::nullopt);
    FakeNotifications& fake_notifications() { return m_notifications; }
    FakeMessageDialogs& fake_dialogs() { return m_dialogs; }
    FakeFileDialogs& fake_file_dialogs() { return m_file_dialogs; }
    FakeClipboard& fake_clipboard() { return m_clipboard; }

  private:
    friend class FakeWindow;
    void forget(const std::string& label);

    Bridge m_bridge;
    std::thread::id m_main_thread;
    mutable std::mutex m_mutex;
    WindowRegistry<FakeWindow> m_windows;
    std::deque<std::function<void()>> m_posted;
    std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> m_delayed;
    std::optional<int> m_quit_code;
    Monitor m_primary;
    std::optional<Monitor> m_current;
    FakeNotifications m_notifications;
    FakeMessageDialogs m_dialogs;
    FakeFileDialogs m_file_dialogs;
    FakeClipboard m_clipboard;
};

}  // namespace orvane
