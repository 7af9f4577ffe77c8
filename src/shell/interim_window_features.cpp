// Plain window features until the window modes, capsule and quick capture take them over.
#include "shell/interim_window_features.h"

#include <string>

#include "config/main_window.h"
#include "records/settings.h"

namespace orvane {

namespace {

constexpr std::string_view kQuickCaptureLabel = "quick-capture";
constexpr std::string_view kReminderPopupLabel = "reminder-popup";
constexpr std::string_view kCapsulePreviewLabel = "capsule-preview";

void hide_window(Shell& shell, std::string_view label) {
    if (auto window = shell.window(label)) (void)window->hide();
}

// Centred horizontally, its top at a fifth of the work area's height.
void place_quick_capture(Window& window) {
    auto monitor = window.current_monitor();
    if (!monitor || !*monitor) monitor = window.primary_monitor();
    if (!monitor || !*monitor) return;
    const Monitor& m = **monitor;
    const double scale = m.scale_factor > 0 ? m.scale_factor : 1.0;
    const WindowDefinition definition = quick_capture_window_definition();
    const double x =
        m.work_area.x / scale + (m.work_area.width / scale - definition.size.width) / 2;
    const double y = m.work_area.y / scale + m.work_area.height / scale * 0.2;
    (void)window.set_position(LogicalPosition{x, y});
}

}  // namespace

WindowDefinition quick_capture_window_definition() {
    WindowDefinition definition;
    definition.label = std::string(kQuickCaptureLabel);
    definition.url = "index.html?view=quick-capture";
    definition.title = "青屿待办 · 快速记录";
    definition.size = LogicalSize{520, 180};
    definition.visible = false;
    definition.resizable = false;
    definition.decorations = false;
    definition.shadow = false;
    definition.transparent = true;
    definition.always_on_top = true;
    definition.focus = true;
    definition.skip_taskbar = true;
    return definition;
}

Result<std::string> InterimWindowFeatures::apply_window_mode(Database& db, std::string_view mode) {
    auto main = m_shell.window(kMainWindowLabel);
    if (!main) return fail("main window not found");
    const std::string applied = mode == "capsule" ? "capsule" : "panel";
    auto settings = db.get_settings();
    if (!settings) return fail(settings.error());
    if (settings->window_mode != applied) {
        settings->window_mode = applied;
        if (auto saved = db.save_settings(std::move(*settings)); !saved) {
            return fail(saved.error());
        }
    }
    (void)main->show();
    m_events.emit("window-mode-changed", applied);
    return applied;
}

Status InterimWindowFeatures::save_main_window_geometry(Database&, std::string_view) { return {}; }

Result<bool> InterimWindowFeatures::set_click_through(bool enabled) {
    auto main = m_shell.window(kMainWindowLabel);
    if (!main) return fail("main window not found");
    bool peek = false;
    if (auto state = m_state.passive_edge_peek.lock()) peek = **state;
    if (auto ignored = main->set_ignore_cursor_events(enabled || peek); !ignored) {
        return fail("set_ignore_cursor_events: " + ignored.error());
    }
    if (auto state = m_state.click_through.lock()) **state = enabled;
    m_events.emit("click-through-changed", enabled);
    return enabled;
}

void InterimWindowFeatures::hide_capsule_preview() {
    if (auto state = m_state.capsule_preview.lock()) (*state)->reset();
    hide_window(m_shell, kCapsulePreviewLabel);
}

void InterimWindowFeatures::hide_reminder_popup() {
    if (auto state = m_state.reminder_popup.lock()) (*state)->reset();
    hide_window(m_shell, kReminderPopupLabel);
}

void InterimWindowFeatures::hide_quick_capture() { hide_window(m_shell, kQuickCaptureLabel); }

Status InterimWindowFeatures::toggle_quick_capture_window() {
    auto window = m_shell.window(kQuickCaptureLabel);
    if (window) {
        if (auto visible = window->is_visible(); visible && *visible) return window->hide();
    } else {
        auto created = m_shell.create_window(quick_capture_window_definition());
        if (!created) return fail("create quick-capture window: " + created.error());
        window = std::move(*created);
    }
    (void)window->set_size(quick_capture_window_definition().size);
    place_quick_capture(*window);
    (void)window->show();
    (void)window->set_focus();
    m_events.emit("quick-capture-opened", nullptr);
    return {};
}

}  // namespace orvane
