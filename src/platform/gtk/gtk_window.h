// A GTK toplevel window hosting one WebKit web view of the shared context.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo_rectangle_int cairo_rectangle_int_t;
typedef cairo_rectangle_int_t GdkRectangle;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace orvane {

class GtkDesktop;
class MainQueue;

class GtkWebWindow : public Window, public std::enable_shared_from_this<GtkWebWindow> {
  public:
    // On the main thread. Builds the window hidden, then shows it when the definition says so.
    static Result<std::shared_ptr<GtkWebWindow>> build(GtkDesktop& desktop,
                                                       const WindowDefinition& definition);
    ~GtkWebWindow() override;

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

    // Main thread: hands an event to the page's listeners (payload as JSON text).
    void deliver_event(const std::string& name, const std::string& payload_json);
    WebKitWebView* web_view() const { return m_view; }

    // Main thread, at desktop shutdown: destroys the window without reporting any event, also
    // when others still hold this object (their calls then answer "window closed").
    void teardown();

    // Main thread: one call posted by the page to the bridge's message handler.
    void receive_call(const char* message, std::function<void(std::string)> answer);

  private:
    GtkWebWindow(GtkDesktop& desktop, std::string label);
    // Runs `work` on the main thread with the live window; "window closed" once it is gone.
    template <typename F>
    auto with_window(F&& work) -> decltype(work());
    void fire(const WindowEvent& event);
    void apply_size_hints();
    // Whether a window of this size still waits for the fixed size last set.
    bool fixed_size_pending(int width, int height) const;
    void flush_pending_move();
    void apply_input_shape();
    int scale() const;
    GdkRectangle frame() const;
    GdkRectangle frame_on_screen() const;  // as the window system has it, moves in flight aside
    void connect_signals();
    void end_view_hold();
    void on_destroyed();
    void disconnect();

    // Main thread only, and only while the window lives (the desktop destroys its windows first).
    GtkDesktop& m_desktop;
    // Any thread: calls from workers reach the main loop through it, or learn it has stopped.
    std::weak_ptr<MainQueue> m_queue;
    const std::string m_label;
    // Main-thread state; null once the window is destroyed.
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitUserContentManager* m_content = nullptr;  // owned by the view
    std::optional<LogicalSize> m_min_size;
    std::optional<LogicalSize> m_max_size;
    bool m_resizable = true;
    LogicalSize m_fixed_size;  // the size held while not resizable
    bool m_always_on_top = false;
    bool m_ignore_cursor_events = false;
    bool m_focused = false;
    // While held, the web view is drawn into a group that is thrown away (see hold_view), and
    // the source that ends the hold by itself (0 when none).
    bool m_view_held = false;
    unsigned m_view_hold_timer = 0;
    PhysicalPosition m_last_position{-1e9, -1e9};
    PhysicalSize m_last_size;
    // A move held back until the fixed size set before it is on screen (x, y logical).
    std::optional<std::pair<int, int>> m_pending_move;
    // Where the window is or was last asked to be (x, y logical): a hidden window shows there
    // again.
    std::optional<std::pair<int, int>> m_place;
    // A move of the shown window that the window system has not confirmed yet (x, y logical),
    // and when it was asked for (monotonic µs): until it arrives, the window's place is read as
    // the one asked for, so a caller that moves the window and reads its place back at once
    // (the capsule's layout, asked for twice in a row) does not take the old place for the new.
    std::optional<std::pair<int, int>> m_moving_to;
    std::int64_t m_moving_since = 0;

    std::mutex m_handler_mutex;
    std::function<void(const WindowEvent&)> m_handler;
};

}  // namespace orvane
