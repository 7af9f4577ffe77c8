// The main window's shapes as plain geometry: the panel's size and first place, the capsule's
// sizes, docking to a screen edge, the collapsed edge tab, the layout room around the capsule
// and the capsule preview's place. Logical pixels; no window is touched here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/main_window.h"
#include "platform/work_area.h"

namespace orvane {

// The edge the capsule is docked to, stored as "none", "top", "left" or "right".
enum class DockEdge { none, top, left, right };
std::string_view dock_edge_text(DockEdge edge);
// Any other text reads as "none".
DockEdge parse_dock_edge(std::string_view text);

// By the `capsuleSize` setting: "compact" 240 × 30, "large" 340 × 40, anything else 280 × 34.
LogicalSize capsule_size(std::string_view capsule_size_setting);

inline constexpr LogicalSize kPanelDefaultSize{460, 680};
inline constexpr LogicalSize kPanelMinSize{440, 540};
inline constexpr LogicalSize kPanelMaxSize{720, 960};

// The panel's size from the saved one, each side on its own (a missing one takes the default),
// held within the panel's limits.
LogicalSize panel_size(std::optional<double> saved_width, std::optional<double> saved_height);
// Where a panel without a saved place opens: 24 px from the right, 52 px below the top.
LogicalPosition default_panel_position(LogicalSize size, const WorkArea& area);

// Rounds half away from zero into the signed 32-bit range (saturating), as saved positions are.
std::int32_t round_to_i32(double value);

struct DockedPosition {
    DockEdge edge = DockEdge::none;
    double x = 0;
    double y = 0;
    bool operator==(const DockedPosition&) const = default;
};

// Snaps a capsule of size (w, h) at (x, y) to the left, right or top edge within 24 px, keeping
// it inside the work area; a side wins over the top at equal distance, the left over the right.
DockedPosition capsule_dock_position(LogicalPosition position, LogicalSize size,
                                     const WorkArea& area);

// The edge a capsule collapses into: its docked edge, else the top when it is within 80 px of
// the dock line and nearer to it than to either side, else the nearer side (left on a tie).
DockEdge collapse_dock_edge(LogicalPosition position, LogicalSize size, const WorkArea& area);

// Where the capsule window goes for the capsule's place, by its dock edge: on the dock line at
// the top, 2 px from a side, or clamped into the work area when free. `room_below` is extra
// window height under the capsule (the passive peek's card).
LogicalPosition capsule_window_position(LogicalPosition place, LogicalSize capsule, DockEdge edge,
                                        double room_below, const WorkArea& area);

struct WindowRect {
    LogicalPosition position;
    LogicalSize size;
    bool operator==(const WindowRect&) const = default;
};

// The tab a capsule collapsed into `edge` leaves (128 × 14 at the top, 14 × 96 at a side), for
// the capsule's place (cx, cy).
WindowRect collapsed_tab(DockEdge edge, LogicalPosition place, const WorkArea& area);

// The window around the capsule with room above and below it. The room above goes below when
// the capsule is too near the top for it.
struct CapsuleLayout {
    bool extra_below = false;  // the answer "bottom"
    WindowRect window;
    double top_extra = 0;  // how far the window's top now lies above the capsule's top
    bool operator==(const CapsuleLayout&) const = default;
};
// The room above is held to 0..60 and the room below to 0..240.
double clamp_top_extra(double top_extra);
double clamp_bottom_extra(double bottom_extra);
CapsuleLayout capsule_layout(LogicalPosition place, LogicalSize capsule, double top_extra,
                             double bottom_extra, const WorkArea& area);

// The capsule preview window's place and the dock edge it shows, for the preview kind
// ("edge_peek" peeks out of an edge with a 40 px card below, anything else shows the capsule as
// it stands) and the saved capsule place, each coordinate on its own.
struct PreviewPlacement {
    WindowRect window;
    DockEdge dock_edge = DockEdge::none;
    bool operator==(const PreviewPlacement&) const = default;
};
PreviewPlacement capsule_preview_placement(std::string_view kind, LogicalSize capsule,
                                           std::optional<double> saved_x,
                                           std::optional<double> saved_y, DockEdge stored_edge,
                                           const WorkArea& area);

}  // namespace orvane
