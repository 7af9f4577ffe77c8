// The window features (the panel and capsule shapes, quick capture and the popups) as the tray,
// do-not-disturb, quitting, the shortcuts and the window commands call them. The desktop
// application picks the implementation where it chooses its other backends.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "db/database.h"

namespace orvane {

// The calls given the store are made with the DbState lock held, and only on the main thread: a
// window operation made elsewhere would wait for the main loop while holding the lock. The
// others may come from any thread. Window errors are texts; most callers ignore them.
class WindowFeatures {
  public:
    virtual ~WindowFeatures() = default;
    // The caller holds the DbState lock across the call. Stores `windowMode`, shapes and shows
    // the main window, sends "window-mode-changed"; returns the mode applied.
    virtual Result<std::string> apply_window_mode(Database& db, std::string_view mode) = 0;
    // The caller holds the DbState lock. Saves the main window's geometry for `mode`.
    virtual Status save_main_window_geometry(Database& db, std::string_view mode) = 0;
    // Stores click-through, applies it to the main window, sends "click-through-changed".
    virtual Result<bool> set_click_through(bool enabled) = 0;
    // Each forgets what it shows and hides its window when it exists; never fails.
    virtual void hide_capsule_preview() = 0;
    virtual void hide_reminder_popup() = 0;
    virtual void hide_quick_capture() = 0;
    // Hides the visible quick-capture window, else creates (first use) and shows it.
    virtual Status toggle_quick_capture_window() = 0;
};

}  // namespace orvane
