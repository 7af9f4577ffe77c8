// The capsule's layout room, its collapse into an edge and passive peek, docking after a drag,
// and click-through of the main window.
#include <cmath>

#include "common/event_names.h"
#include "common/try.h"
#include "config/main_window.h"
#include "platform/work_area.h"
#include "shell/capsule_geometry.h"
#include "shell/main_window_features.h"

namespace orvane {
namespace {

// Turns capsule requests into a size and position for the main window and records the outcome in
// m_state and, on a collapse, in the settings. m_state.capsule_layout holds how far the window's
// top lies above the capsule's top; both the layout and the collapse add it to the live window
// position to find the capsule. While m_state.capsule_collapsed is set, layout requests change
// nothing, so the tab keeps its size. Click-through and the passive peek share one cursor flag on
// the window, so whoever sets it combines both states.
constexpr std::chrono::milliseconds kCollapseIgnore{260};
constexpr std::chrono::milliseconds kLayoutIgnore{240};
// While the user drags, layout requests leave the window alone.
constexpr std::uint64_t kDragQuietMs = 320;
// The peek's card below the capsule.
constexpr double kPeekCardHeight = 40;
// A window more than this far outside the work area is not where the capsule lives.
constexpr double kPlaceReach = 64;

// Tests the capsule's top-left corner alone, limits included: with a work area starting at x = 0,
// -64 is accepted and -65 is not.
bool within_reach(double x, double y, const WorkArea& a) {
    return x >= a.left() - kPlaceReach && x <= a.right() + kPlaceReach &&
           y >= a.top() - kPlaceReach && y <= a.bottom() + kPlaceReach;
}

// The capsule's saved place, each coordinate on its own, with the given defaults.
LogicalPosition saved_place(const Settings& s, double default_x, double default_y) {
    return {s.capsule_x ? static_cast<double>(*s.capsule_x) : default_x,
            s.capsule_y ? static_cast<double>(*s.capsule_y) : default_y};
}

}  // namespace

// Stores the peek before touching the window, so a later set_click_through sees it. When the peek
// ends, the cursor flag falls back to the stored click-through choice rather than to off.
void MainWindowFeatures::apply_passive_peek_flags(Window& window, bool on) {
    write_state(m_state.passive_edge_peek, on);
    const bool click_through = read_state(m_state.click_through, false);
    (void)window.set_focusable(!on);
    (void)window.set_ignore_cursor_events(on || click_through);
}

Result<bool> MainWindowFeatures::set_click_through(bool enabled) {
    auto main = m_desktop.window(kMainWindowLabel);
    if (!main) return fail("main window not found");
    // A passive peek keeps the window out of the mouse's way until it ends.
    const bool peek = read_state(m_state.passive_edge_peek, false);
    if (auto ignored = main->set_ignore_cursor_events(enabled || peek); !ignored) {
        return fail("set_ignore_cursor_events: " + ignored.error());
    }
    // Stored only once the window has accepted the flag, so a failure keeps the old choice and
    // sends no event. Turning click-through off during a peek is stored at once but reaches the
    // window when the peek ends.
    write_state(m_state.click_through, enabled);
    m_desktop.emit(event_name::click_through_changed, enabled);
    return enabled;
}

// Answers "bottom" when the room above had to go below the capsule, else "top", which is also the
// answer when there is nothing to lay out.
Result<std::string> MainWindowFeatures::apply_capsule_layout(Database& db, double top_extra,
                                                             double bottom_extra) {
    if (read_state(m_state.capsule_collapsed, false)) return std::string("top");
    auto main = m_desktop.window(kMainWindowLabel);
    if (!main) return fail("main window not found");
    const Settings settings = db.get_settings().value_or(settings_default());
    if (settings.window_mode != "capsule") return std::string("top");

    const LogicalSize capsule = capsule_size(settings.capsule_size);
    const double old_top = read_state(m_state.capsule_layout, 0.0);
    const double s = main->scale_factor().value_or(1.0);
    const WorkArea area = monitor_work_area(*main);
    LogicalPosition place =
        saved_place(settings, area.left() + 24, area.bottom() - capsule.height - 36);
    // The live position wins over the saved one while it is within reach. Window coordinates are
    // physical, so at scale 1.5 an outer y of 300 with 20 px of room above gives a capsule top of
    // 300 / 1.5 + 20 = 220.
    auto outer = main->outer_position();
    if (outer) {
        const LogicalPosition here{outer->x / s, outer->y / s + old_top};
        if (within_reach(here.x, here.y, area)) place = here;
    }
    const CapsuleLayout layout = capsule_layout(place, capsule, top_extra, bottom_extra, area);
    const std::string answer = layout.extra_below ? "bottom" : "top";

    // Returning here leaves capsule_layout alone too, so it still describes the window as it
    // stands.
    const std::uint64_t last_move = m_moves.last_move;
    if (last_move != 0 && now_ms() - last_move <= kDragQuietMs) return answer;

    auto outer_size = main->outer_size();
    // Division by the scale rarely gives whole numbers, hence the tolerance: 421 physical pixels
    // at 1.5 read as 280.67, which still matches 280. A position or size that can't be read counts
    // as a mismatch.
    const bool matches = outer && outer_size &&
                         std::abs(outer_size->width / s - layout.window.size.width) <= 1 &&
                         std::abs(outer_size->height / s - layout.window.size.height) <= 1 &&
                         std::abs(outer->x / s - layout.window.position.x) <= 1 &&
                         std::abs(outer->y / s - layout.window.position.y) <= 1 &&
                         std::abs(old_top - layout.top_extra) <= 0.5;
    if (!matches) {
        ignore_moves_for(kLayoutIgnore);
        if (auto sized = main->set_size(layout.window.size); !sized) {
            return fail("set_capsule_layout size: " + sized.error());
        }
        (void)main->set_position(layout.window.position);
    }
    write_state(m_state.capsule_layout, layout.top_extra);
    return answer;
}

// Returns the collapsed state that now holds; outside capsule mode that is false and nothing is
// touched.
Result<bool> MainWindowFeatures::apply_capsule_collapsed(Database& db, bool collapsed,
                                                         bool passive_peek) {
    auto main = m_desktop.window(kMainWindowLabel);
    if (!main) return fail("main window not found");
    ORVANE_TRY(settings, db.get_settings());
    if (settings.window_mode != "capsule") return false;

    const bool was = read_state(m_state.capsule_collapsed, false);
    const LogicalSize capsule = capsule_size(settings.capsule_size);
    const WorkArea area = monitor_work_area(*main);

    if (!collapsed) {
        write_state(m_state.capsule_collapsed, false);
        apply_passive_peek_flags(*main, passive_peek);
        // The way back relies on the saved place, because a collapsed window's own position is
        // that of the tab.
        const LogicalPosition place =
            saved_place(settings, area.left() + 24, area.bottom() - capsule.height - 36);
        const double room_below = passive_peek ? kPeekCardHeight : 0;
        const LogicalPosition position = capsule_window_position(
            place, capsule, parse_dock_edge(settings.capsule_dock_edge), room_below, area);
        ignore_moves_for(kCollapseIgnore);
        // A compact capsule of 240 × 30 with the peek's card gets a window of 240 × 70.
        if (auto sized = main->set_size({capsule.width, capsule.height + room_below}); !sized) {
            return fail("restore capsule size: " + sized.error());
        }
        (void)main->set_position(position);
        m_desktop.emit(event_name::capsule_collapsed_changed, false);
        return false;
    }

    // On a repeated collapse the window is already the tab, and reading its position would
    // overwrite the capsule's place.
    if (!was) {
        // The capsule's place, captured once as the collapse starts.
        const double s = main->scale_factor().value_or(1.0);
        const double top = read_state(m_state.capsule_layout, 0.0);
        if (auto outer = main->outer_position()) {
            const std::int32_t cx = round_to_i32(outer->x / s);
            const std::int32_t cy = round_to_i32(outer->y / s + top);
            if (within_reach(cx, cy, area)) {
                settings.capsule_x = cx;
                settings.capsule_y = cy;
            }
        }
    }
    const LogicalPosition place =
        saved_place(settings, area.left() + 48, area.bottom() - capsule.height - 36);
    DockEdge edge = parse_dock_edge(settings.capsule_dock_edge);
    // A fresh collapse picks the edge from the place just captured; a repeated one keeps the
    // stored edge unless there is none.
    if (!was || edge == DockEdge::none) edge = collapse_dock_edge(place, capsule, area);
    const std::string edge_text(dock_edge_text(edge));
    // Both branches move settings away, so the place and the edge must be worked out before this
    // point.
    if (edge_text != settings.capsule_dock_edge) {
        settings.capsule_dock_edge = edge_text;
        ORVANE_TRY(saved, db.save_settings(std::move(settings)));
        m_desktop.emit(event_name::capsule_dock_changed, edge_text);
        emit_settings(saved);
    } else if (auto saved = db.save_settings(std::move(settings))) {
        emit_settings(*saved);  // the place captured above
    }

    write_state(m_state.capsule_collapsed, true);
    // The tab has no room above it, so an old offset would shift the next capsule position
    // computed from the window.
    write_state(m_state.capsule_layout, 0.0);
    const WindowRect tab = collapsed_tab(edge, place, area);
    apply_passive_peek_flags(*main, false);
    ignore_moves_for(kCollapseIgnore);
    if (auto sized = main->set_size(tab.size); !sized) {
        return fail("set collapsed size: " + sized.error());
    }
    (void)main->set_position(tab.position);
    m_desktop.emit(event_name::capsule_collapsed_changed, true);
    return true;
}

Result<Settings> MainWindowFeatures::snap_capsule_to_dock(Database& db) {
    if (!m_desktop.window(kMainWindowLabel)) return fail("main window not found");
    (void)save_main_window_geometry(db, "capsule");
    // Read again so the answer includes what the geometry save stored.
    return db.get_settings();
}

}  // namespace orvane
