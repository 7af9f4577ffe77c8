// Work areas, the clamp into them and the popup helpers.
#include "platform/work_area.h"

#include <algorithm>

namespace orvane {

WorkArea logical_work_area(const Monitor& monitor) {
    const double s = monitor.scale_factor > 0 ? monitor.scale_factor : 1.0;
    const PhysicalRect& a = monitor.work_area;
    WorkArea area{a.x / s, a.y / s, a.width / s, a.height / s};
    if (area.width > 0 && area.height > 0) return area;
    const PhysicalRect& b = monitor.bounds;
    return WorkArea{b.x / s, b.y / s, b.width / s, b.height / s};
}

WorkArea monitor_work_area(Window& window) {
    auto monitor = window.current_monitor();
    if (!monitor || !*monitor) monitor = window.primary_monitor();
    if (!monitor || !*monitor) return kFallbackWorkArea;
    return logical_work_area(**monitor);
}

LogicalPosition clamp_to_work_area(LogicalPosition p, LogicalSize size, const WorkArea& area) {
    const double xmin = area.left() + 12;
    const double xmax = std::max(area.right() - size.width - 12, xmin);
    const double ymin = area.top() + 36;
    const double ymax = std::max(area.bottom() - size.height - 12, ymin);
    return LogicalPosition{std::min(std::max(p.x, xmin), xmax),
                           std::min(std::max(p.y, ymin), ymax)};
}

void show_popup_window(Window& window) {
    apply_tool_window_style(window, true);
    (void)window.set_focusable(false);
    (void)window.show();
}

void apply_tool_window_style(Window& window, bool on) {
    // The extended style of `tool_window_ex_style` belongs to Win32 handles; an X11 window has
    // none, so the taskbar flag is all there is to change.
    (void)window.set_skip_taskbar(on);
}

}  // namespace orvane
