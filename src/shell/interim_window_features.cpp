// Plain window features until the window modes, capsule and quick capture take them over.
#include "shell/interim_window_features.h"

#include <string>

#include "config/main_window.h"
#include "records/settings.h"
#include "shell/quick_capture_window.h"
#include "shell/reminder_popup_window.h"

namespace orvane {

namespace {

constexpr std::string_view kCapsulePreviewLabel = "capsule-preview";

void hide_window(Desktop& desktop, std::string_view label) {
    if (auto window = desktop.window(label)) (void)window->hide();
}

}  // namespace

// Every mode other than "capsule" is applied as "panel", and the answer is the mode applied, not
// the one asked for. The window is looked up first and the store written before the window is
// shown, so a missing window leaves the record untouched and a failed save shows and announces
// nothing.
Result<std::string> InterimWindowFeatures::apply_window_mode(Database& db, std::string_view mode) {
    auto main = m_desktop.window(kMainWindowLabel);
    if (!main) return fail("main window not found");
    const std::string applied = mode == "capsule" ? "capsule" : "panel";
    auto settings = db.get_settings();
    if (!settings) return fail(settings.error());
    // Asking for the stored mode again skips the write, but the window is still shown and the
    // event still sent.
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
    auto main = m_desktop.window(kMainWindowLabel);
    if (!main) return fail("main window not found");
    bool peek = false;
    if (auto state = m_state.passive_edge_peek.lock()) peek = **state;
    // A passive peek keeps the mouse passing through the window even when click-through is
    // switched off. With enabled false and peek true the window is told true, while false is
    // stored, sent and returned.
    if (auto ignored = main->set_ignore_cursor_events(enabled || peek); !ignored) {
        return fail("set_ignore_cursor_events: " + ignored.error());
    }
    if (auto state = m_state.click_through.lock()) **state = enabled;
    m_events.emit("click-through-changed", enabled);
    return enabled;
}

void InterimWindowFeatures::hide_capsule_preview() {
    if (auto state = m_state.capsule_preview.lock()) (*state)->reset();
    hide_window(m_desktop, kCapsulePreviewLabel);
}

void InterimWindowFeatures::hide_reminder_popup() {
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    orvane::hide_reminder_popup(m_desktop, m_state.reminder_popup);
}

void InterimWindowFeatures::hide_quick_capture() { orvane::hide_quick_capture(m_desktop); }

Status InterimWindowFeatures::toggle_quick_capture_window() {
    return orvane::toggle_quick_capture_window(m_desktop, m_events);
}

}  // namespace orvane
