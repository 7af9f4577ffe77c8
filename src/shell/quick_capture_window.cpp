// The quick-capture window's native side.
#include "shell/quick_capture_window.h"

#include <string>
#include <utility>

#include "platform/work_area.h"
#include "shell/floating_window.h"

namespace orvane {

WindowDefinition quick_capture_window_definition() {
    return floating_window_definition(kQuickCaptureLabel, "quick-capture", "青屿待办 · 快速记录",
                                      kQuickCaptureSize, TakesFocus::yes);
}

Status toggle_quick_capture_window(Desktop& desktop, EventSink& events) {
    auto window = desktop.window(kQuickCaptureLabel);
    if (!window) {
        auto created = desktop.create_window(quick_capture_window_definition());
        if (!created) return fail("create quick-capture window: " + created.error());
        window = std::move(*created);
        // Clicking anywhere else closes it. Installed once, with the window.
        window->set_event_handler([&desktop](const WindowEvent& event) {
            if (event.kind == WindowEventKind::Unfocused) hide_quick_capture(desktop);
        });
    } else if (auto visible = window->is_visible(); visible && *visible) {
        (void)window->hide();
        return {};
    }
    const WorkArea area = monitor_work_area(*window);
    (void)window->set_size(kQuickCaptureSize);
    // Not clamped: the form always opens at the same place, whatever a drag did last time.
    (void)window->set_position(
        LogicalPosition{area.left() + (area.width - kQuickCaptureSize.width) * 0.5,
                        area.top() + area.height * 0.2});
    (void)window->show();
    (void)window->set_focus();
    events.emit("quick-capture-opened", nullptr);
    return {};
}

void hide_quick_capture(Desktop& desktop) {
    if (auto window = desktop.window(kQuickCaptureLabel)) (void)window->hide();
}

void resize_quick_capture(Desktop& desktop, bool expanded) {
    if (auto window = desktop.window(kQuickCaptureLabel)) {
        (void)window->set_size(expanded ? kQuickCaptureExpandedSize : kQuickCaptureSize);
    }
}

}  // namespace orvane
