// The window features (the panel and capsule shapes, quick capture and the popups) as the tray,
// do-not-disturb, quitting, the shortcuts and the window commands call them. The desktop
// application picks the implementation where it chooses its other backends.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "db/database.h"
#include "records/popup.h"
#include "records/settings.h"
#include "state/db_state.h"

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
    // The main page has drawn its view of `mode` in the window's present shape. A mode switch
    // holds the main window's view from before it reshapes the window until this arrives for
    // the mode applied last (or the hold runs out); a report of another mode changes nothing.
    virtual void main_view_drawn(std::string_view mode) = 0;
    // The caller holds the DbState lock. Saves the main window's geometry for `mode`.
    virtual Status save_main_window_geometry(Database& db, std::string_view mode) = 0;
    // Stores click-through, applies it to the main window, sends "click-through-changed".
    virtual Result<bool> set_click_through(bool enabled) = 0;
    // Shows the main window as it was (mode, size, place), giving it the focus or not; nothing
    // when it does not exist. Wherever the window manager puts the window as it maps it again is
    // not saved as the user's place.
    enum class Focus { keep, take };
    virtual void show_main_window(Focus focus) = 0;
    // Each forgets what it shows and hides its window when it exists; never fails.
    virtual void hide_capsule_preview() = 0;
    virtual void hide_reminder_popup() = 0;
    virtual void hide_quick_capture() = 0;
    // Hides the visible quick-capture window, else creates (first use) and shows it.
    virtual Status toggle_quick_capture_window() = 0;

    // The caller holds the DbState lock. Forgets the panel's saved size and gives a panel window
    // its default size; sends "settings-updated" and answers the saved settings.
    virtual Result<Settings> restore_default_panel_size(Database& db) = 0;
    // The caller holds the DbState lock; outside capsule mode nothing changes. Room above and
    // below the capsule: answers "top" or "bottom", where the room above went.
    virtual Result<std::string> apply_capsule_layout(Database& db, double top_extra,
                                                     double bottom_extra) = 0;
    // The caller holds the DbState lock. Collapses the capsule into an edge tab or brings it
    // back (passively peeking or not); answers the collapsed state applied.
    virtual Result<bool> apply_capsule_collapsed(Database& db, bool collapsed,
                                                 bool passive_peek) = 0;
    // The caller holds the DbState lock. Docks the capsule within reach of an edge and saves
    // its place; answers the settings.
    virtual Result<Settings> snap_capsule_to_dock(Database& db) = 0;
    // Off the main thread, without the DbState lock: shows the capsule preview window for the
    // payload and answers it as shown (its dock edge set).
    virtual Result<CapsulePreviewPayload> show_capsule_preview_window(
        const Settings& settings, CapsulePreviewPayload payload) = 0;
    // Off the main thread: brings the window of that label forward, else makes it hidden on
    // the route of the packed pages.
    virtual Status open_sub_window(const std::string& label, const std::string& route,
                                   const std::string& title, std::optional<double> width,
                                   std::optional<double> height) = 0;
    // Once, at the end of the set-up: the main window's moves, close and focus loss save its
    // geometry (under the lock `db` gives); `on_destroyed` runs when the window is gone.
    virtual void install_main_window_events(std::function<DbState()> db,
                                            std::function<void()> on_destroyed) = 0;
};

}  // namespace orvane
