// The window features the tray, do-not-disturb and the shortcuts need, in their plain form: the
// mode is stored and announced and the main window shown, without the panel and capsule shapes
// or any geometry; the popups are hidden; quick capture is a bare window on the packed page.
// The window-mode subsystem replaces this with its own implementation of WindowFeatures.
#pragma once

#include "common/events.h"
#include "platform/desktop.h"
#include "shell/shell_context.h"
#include "state/window_state.h"

namespace orvane {

class InterimWindowFeatures final : public WindowFeatures {
  public:
    // All three must outlive this object.
    InterimWindowFeatures(Desktop& desktop, EventSink& events, WindowSideState& state)
        : m_desktop(desktop), m_events(events), m_state(state) {}

    Result<std::string> apply_window_mode(Database& db, std::string_view mode) override;
    // Nothing is saved: the geometry record belongs to the window modes.
    Status save_main_window_geometry(Database& db, std::string_view mode) override;
    Result<bool> set_click_through(bool enabled) override;
    void hide_capsule_preview() override;
    void hide_reminder_popup() override;
    void hide_quick_capture() override;
    Status toggle_quick_capture_window() override;

  private:
    Desktop& m_desktop;
    EventSink& m_events;
    WindowSideState& m_state;
};

}  // namespace orvane
