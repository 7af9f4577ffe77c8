// Placing windows inside a monitor's work area, and showing popups that never take the focus.
// Shared by every window that code places: the main window in both shapes, the capsule preview,
// quick capture and the reminder popup.
#pragma once

#include <cstdint>

#include "config/main_window.h"
#include "platform/window.h"

namespace orvane {

// Logical pixels in the coordinates of the whole desktop (the primary monitor's top-left corner
// is the origin; other monitors may lie at negative coordinates).
struct WorkArea {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool operator==(const WorkArea&) const = default;
};

// Where nothing better is known: the work area of a plain 1440 × 900 screen.
inline constexpr WorkArea kFallbackWorkArea{0, 0, 1440, 900};

// The work area of the monitor the window is on, else of the primary monitor, else the
// fall-back; a work area reported empty gives the whole monitor. Never fails.
WorkArea monitor_work_area(Window& window);

// The logical work area of one monitor as the window system reports it (physical pixels).
WorkArea logical_work_area(const Monitor& monitor);

// Keeps a window of size (w, h) 12 px from the left, right and bottom edges and 36 px below the
// top; one larger than the room left is pinned to the left or top margin.
LogicalPosition clamp_to_work_area(LogicalPosition position, LogicalSize size,
                                   const WorkArea& area);

// Shows the window without activating it: no taskbar button, never focusable, then shown.
// Failures are ignored, each step runs regardless of the one before.
void show_popup_window(Window& window);

// Gives the window the tool-window style (no taskbar button, not activated by clicks) or takes
// it away. X11 has no such style bits: only the skip-taskbar flag changes here. Failures are
// ignored.
void apply_tool_window_style(Window& window, bool on);

// The Win32 extended-style arithmetic of the tool-window style, kept as the one definition of
// which bits it sets: WS_EX_TOOLWINDOW and WS_EX_NOACTIVATE both set when `on`, both cleared
// when not, every other bit kept.
inline constexpr std::uint64_t kExToolWindow = 0x00000080;
inline constexpr std::uint64_t kExNoActivate = 0x08000000;
constexpr std::uint64_t tool_window_ex_style(std::uint64_t old_style, bool on) {
    constexpr std::uint64_t bits = kExToolWindow | kExNoActivate;
    return on ? (old_style | bits) : (old_style & ~bits);
}

}  // namespace orvane
