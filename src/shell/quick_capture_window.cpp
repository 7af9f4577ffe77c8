// The quick-capture window's native side.
#include "shell/quick_capture_window.h"

#include <atomic>
#include <chrono>
#include <string>
#include <utility>

#include "common/event_names.h"
#include "platform/work_area.h"
#include "shell/floating_window.h"

namespace orvane {

namespace {

// On X11 the key grab of a global shortcut takes the keyboard focus from the focused window
// for as long as the key is down, so pressing the shortcut to close the window first hides it
// through its focus loss. A toggle that comes this soon after such a hide is that same press:
// the window stays closed instead of opening again.
constexpr std::chrono::milliseconds kSamePress{300};
std::atomic<std::int64_t> g_hidden_by_focus_loss_at{0};  // steady clock, ms; 0 = never

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool hidden_by_this_press() {
    const std::int64_t at = g_hidden_by_focus_loss_at.exchange(0);
    return at != 0 && now_ms() - at < kSamePress.count();
}

}  // namespace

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
            if (event.kind != WindowEventKind::Unfocused) return;
            auto self = desktop.window(kQuickCaptureLabel);
            if (!self) return;
            if (auto visible = self->is_visible(); visible && *visible) {
                g_hidden_by_focus_loss_at = now_ms();
            }
            (void)self->hide();
        });
    } else if (auto visible = window->is_visible(); visible && *visible) {
        (void)window->hide();
        return {};
    } else if (hidden_by_this_press()) {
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
    events.emit(event_name::quick_capture_opened, nullptr);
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
