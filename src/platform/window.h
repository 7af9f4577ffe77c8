// A native window hosting one web view: the operations the application performs on it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"
#include "config/main_window.h"

namespace orvane {

// Physical pixels: logical pixels times the monitor's scale factor.
struct PhysicalRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const PhysicalRect&) const = default;
};

struct PhysicalPosition {
    double x = 0;
    double y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
    double width = 0;
    double height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

struct Monitor {
    std::string name;
    PhysicalRect bounds;
    // The part of the monitor that panels and docks leave free; equals `bounds` where the
    // window system reports none.
    PhysicalRect work_area;
    double scale_factor = 1;
    bool operator==(const Monitor&) const = default;
};

enum class WindowEventKind { Moved, Resized, CloseRequested, Focused, Unfocused, Destroyed };

struct WindowEvent {
    WindowEventKind kind;
    // Outer position (Moved) or inner size (Resized), in physical pixels.
    PhysicalPosition position;
    PhysicalSize size;
};

// Every operation may be called from any thread: off the main thread the implementation
// carries it over to the main loop and waits for the answer, so a caller must never hold a
// lock that the main thread may be waiting for. Errors are texts; on a closed window every
// operation fails with "window closed".
class Window {
  public:
    virtual ~Window() = default;

    virtual const std::string& label() const = 0;

    virtual Status show() = 0;
    virtual Status hide() = 0;
    virtual Status set_focus() = 0;
    virtual Status close() = 0;

    virtual Result<bool> is_visible() = 0;
    virtual Result<bool> is_focused() = 0;

    virtual Status set_title(const std::string& title) = 0;
    virtual Result<std::string> title() = 0;

    // Sizes and positions are set in logical pixels and read in physical ones.
    virtual Status set_size(LogicalSize size) = 0;
    virtual Status set_min_size(std::optional<LogicalSize> size) = 0;
    virtual Status set_max_size(std::optional<LogicalSize> size) = 0;
    virtual Status set_position(LogicalPosition position) = 0;
    virtual Result<PhysicalPosition> outer_position() = 0;
    virtual Result<PhysicalPosition> inner_position() = 0;
    virtual Result<PhysicalSize> outer_size() = 0;
    virtual Result<PhysicalSize> inner_size() = 0;
    virtual Result<double> scale_factor() = 0;

    // The monitor the window is on (the nearest one), and the primary monitor; none when the
    // window system reports no monitor.
    virtual Result<std::optional<Monitor>> current_monitor() = 0;
    virtual Result<std::optional<Monitor>> primary_monitor() = 0;

    // A window that is not resizable keeps the size last set (its minimum and maximum are that
    // size); the minimum and maximum set meanwhile apply again once it is resizable.
    virtual Status set_resizable(bool resizable) = 0;
    virtual Result<bool> is_resizable() = 0;
    virtual Status set_always_on_top(bool on_top) = 0;
    virtual Result<bool> is_always_on_top() = 0;
    virtual Result<bool> is_decorated() = 0;
    virtual Status set_skip_taskbar(bool skip) = 0;
    virtual Status set_focusable(bool focusable) = 0;
    // Click-through: while on, the window takes no mouse input at all.
    virtual Status set_ignore_cursor_events(bool ignore) = 0;
    // Moves the window with the pointer while the primary button is held. `ended` is called
    // once, on the main thread, when the button is released (or at once with the error when no
    // drag could start).
    virtual void start_dragging(std::function<void(Status)> ended) = 0;

    // While the view is held, the window draws none of its page; the page goes on running and
    // drawing unseen. A window taking another shape holds its view until the page has drawn
    // itself for that shape, so the old page laid out in the new frame is never shown. The hold
    // ends with `release_view`, or by itself after `at_most`, so a page that never answers
    // cannot leave the window empty.
    virtual Status hold_view(std::chrono::milliseconds at_most) = 0;
    virtual Status release_view() = 0;

    // Called on the main thread for each window event; replaces the previous handler. A close
    // request is never refused: the window is destroyed after the handler returns.
    virtual void set_event_handler(std::function<void(const WindowEvent&)> handler) = 0;
};

}  // namespace orvane
