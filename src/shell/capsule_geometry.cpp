// Plain geometry of the panel and the capsule.
#include "shell/capsule_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane {
namespace {

// Works out where the panel, the capsule, its collapsed tab and the previews go inside a work
// area, in plain numbers. capsule_dock_position turns distances to the edges into a dock edge;
// collapse_dock_edge and capsule_layout build on its answer, while capsule_window_position goes by
// an edge it is given. Upper limits taken from the work area are raised to at least the lower one
// before clamping, so in an area too small for the capsule the top or left margin wins.
double clamp_between(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

// The dock line: where a capsule docked at the top sits.
double dock_line(const WorkArea& a) { return a.top() + 28; }

// y of a capsule docked at a side with `room_below` under it.
double side_docked_y(double y, double height, double room_below, const WorkArea& a) {
    // With an area from 0 to 100, a capsule 34 high and 40 of room below, the lowest place would
    // be 100 - 34 - 40 - 8 = 18. That is above the dock line at 28, so y becomes 28.
    return clamp_between(y, dock_line(a),
                         std::max(a.bottom() - height - room_below - 8, dock_line(a)));
}

double right_docked_x(double width, const WorkArea& a) {
    return std::max(a.right() - width - 2, a.left() + 2);
}

// x of a capsule on the dock line: 4 px inside either side.
double top_docked_x(double x, double width, const WorkArea& a) {
    return clamp_between(x, a.left() + 4, std::max(a.right() - width - 4, a.left() + 4));
}

}  // namespace

std::string_view dock_edge_text(DockEdge edge) {
    switch (edge) {
        case DockEdge::top:
            return "top";
        case DockEdge::left:
            return "left";
        case DockEdge::right:
            return "right";
        case DockEdge::none:
            break;
    }
    return "none";
}

DockEdge parse_dock_edge(std::string_view text) {
    if (text == "top") return DockEdge::top;
    if (text == "left") return DockEdge::left;
    if (text == "right") return DockEdge::right;
    return DockEdge::none;
}

LogicalSize capsule_size(std::string_view setting) {
    if (setting == "compact") return {240, 30};
    if (setting == "large") return {340, 40};
    return {280, 34};
}

LogicalSize panel_size(std::optional<double> saved_width, std::optional<double> saved_height) {
    return LogicalSize{clamp_between(saved_width.value_or(kPanelDefaultSize.width),
                                     kPanelMinSize.width, kPanelMaxSize.width),
                       clamp_between(saved_height.value_or(kPanelDefaultSize.height),
                                     kPanelMinSize.height, kPanelMaxSize.height)};
}

LogicalPosition default_panel_position(LogicalSize size, const WorkArea& area) {
    return LogicalPosition{area.right() - size.width - 24, area.top() + 52};
}

std::int32_t round_to_i32(double value) {
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // NaN would pass through the clamp, as its comparisons are false, and converting it to an
    // integer is undefined.
    if (std::isnan(value)) return 0;
    // Clamped before the cast, because a double outside the integer's range has no defined
    // conversion. Halves round away from zero: -2.5 gives -3.
    return static_cast<std::int32_t>(clamp_between(std::round(value), low, high));
}

DockedPosition capsule_dock_position(LogicalPosition p, LogicalSize size, const WorkArea& a) {
    const double ytop = dock_line(a);
    const double ymax = std::max(a.bottom() - size.height - 8, ytop);
    const double xmin = a.left() + 4;
    const double xmax = std::max(a.right() - size.width - 4, xmin);
    // Distances are absolute, so a capsule up to 24 px past an edge docks like one 24 px inside
    // it.
    const double d_left = std::abs(p.x - a.left());
    const double d_right = std::abs(a.right() - (p.x + size.width));
    const double d_top = std::abs(p.y - ytop);
    const double yc = clamp_between(p.y, ytop, ymax);
    // In a tall area that starts at 0,0 and is 1000 wide, a 280 px capsule at 10,40 is 10 from the
    // left and 12 from the dock line, so it docks left at 2,40. At 10,30 the dock line is only 2
    // away and top wins.
    if (d_left <= 24 && d_left <= d_top && d_left <= d_right) {
        return {DockEdge::left, a.left() + 2, yc};
    }
    // No comparison with d_left is needed: a left distance no greater than this one would have
    // returned above.
    if (d_right <= 24 && d_right <= d_top)
        return {DockEdge::right, right_docked_x(size.width, a), yc};
    const double x = clamp_between(p.x, xmin, xmax);
    if (d_top <= 24) return {DockEdge::top, x, ytop};
    return {DockEdge::none, x, yc};
}

DockEdge collapse_dock_edge(LogicalPosition p, LogicalSize size, const WorkArea& a) {
    const DockEdge docked = capsule_dock_position(p, size, a).edge;
    if (docked != DockEdge::none) return docked;
    const double d_top = std::abs(p.y - dock_line(a));
    const double d_left = std::abs(p.x - a.left());
    const double d_right = std::abs(a.right() - (p.x + size.width));
    // Top must be strictly nearest and within 80 px; otherwise the nearer side is taken, left on a
    // tie, so the answer is never none.
    if (d_top <= 80 && d_top < d_left && d_top < d_right) return DockEdge::top;
    return d_right >= d_left ? DockEdge::left : DockEdge::right;
}

LogicalPosition capsule_window_position(LogicalPosition place, LogicalSize capsule, DockEdge edge,
                                        double room_below, const WorkArea& a) {
    switch (edge) {
        case DockEdge::top:
            return {top_docked_x(place.x, capsule.width, a), dock_line(a)};
        case DockEdge::left:
            return {a.left() + 2, side_docked_y(place.y, capsule.height, room_below, a)};
        case DockEdge::right:
            return {right_docked_x(capsule.width, a),
                    side_docked_y(place.y, capsule.height, room_below, a)};
        case DockEdge::none:
            break;
    }
    return clamp_to_work_area(place, {capsule.width, capsule.height + room_below}, a);
}

WindowRect collapsed_tab(DockEdge edge, LogicalPosition place, const WorkArea& a) {
    // The 108 is the side tab's height of 96 and a margin of 12.
    const double side_y =
        clamp_between(place.y, dock_line(a), std::max(a.bottom() - 108, dock_line(a)));
    switch (edge) {
        case DockEdge::left:
            return {{a.left(), side_y}, {14, 96}};
        case DockEdge::right:
            return {{a.right() - 14, side_y}, {14, 96}};
        case DockEdge::top:
        case DockEdge::none:
            break;
    }
    // The 140 is the tab's width of 128 and a margin of 12. An edge of none is placed like top.
    return {{clamp_between(place.x, a.left() + 12, std::max(a.right() - 140, a.left() + 12)),
             a.top() + 26},
            {128, 14}};
}

double clamp_top_extra(double top_extra) { return clamp_between(top_extra, 0, 60); }
double clamp_bottom_extra(double bottom_extra) { return clamp_between(bottom_extra, 0, 240); }

CapsuleLayout capsule_layout(LogicalPosition place, LogicalSize capsule, double top_extra,
                             double bottom_extra, const WorkArea& a) {
    const double above = clamp_top_extra(top_extra);
    CapsuleLayout out;
    double window_top = place.y;
    // The room above goes over the capsule only if the window top stays at or below the dock line.
    // With the line at 28 and 60 px asked for, a capsule at y 100 gives a window top of 40; at y
    // 50 it would be -10, so the window starts at 50.
    if (above > 0 && place.y - above >= dock_line(a)) {
        window_top = place.y - above;
        out.top_extra = above;
    } else if (above > 0) {
        out.extra_below = true;  // the room above lies below the capsule instead
    }
    // The height is the same in both cases, since room moved below the capsule still counts.
    const double total = above + capsule.height + clamp_bottom_extra(bottom_extra);
    double x = top_docked_x(place.x, capsule.width, a);
    double y =
        clamp_between(window_top, dock_line(a), std::max(a.bottom() - total - 8, dock_line(a)));
    // The edge is judged from the capsule's own place, as the window's top may have moved up.
    switch (capsule_dock_position(place, capsule, a).edge) {
        case DockEdge::left:
            x = a.left() + 2;
            break;
        case DockEdge::right:
            x = right_docked_x(capsule.width, a);
            break;
        case DockEdge::top:
            y = dock_line(a);
            break;
        case DockEdge::none:
            break;
    }
    out.window = {{x, y}, {capsule.width, total}};
    return out;
}

PreviewPlacement capsule_preview_placement(std::string_view kind, LogicalSize capsule,
                                           std::optional<double> saved_x,
                                           std::optional<double> saved_y, DockEdge stored_edge,
                                           const WorkArea& a) {
    const LogicalPosition place = clamp_to_work_area(
        {saved_x.value_or(a.right() - capsule.width - 24), saved_y.value_or(a.top() + 48)}, capsule,
        a);
    // Other kinds keep the clamped place, the plain capsule size and the stored edge, even none.
    if (kind != "edge_peek") return {{place, capsule}, stored_edge};

    constexpr double card = 40;  // the peek's card below the capsule
    const LogicalSize size{capsule.width, capsule.height + card};
    if (stored_edge == DockEdge::top) {
        return {{{clamp_between(place.x, a.left() + 12,
                                std::max(a.right() - capsule.width - 12, a.left() + 12)),
                  dock_line(a)},
                 size},
                DockEdge::top};
    }
    DockEdge edge = stored_edge;
    // The peek is placed against an edge, so none becomes the nearer side, left when both are
    // equally far.
    if (edge == DockEdge::none) {
        edge = std::abs(a.right() - (place.x + capsule.width)) >= std::abs(place.x - a.left())
                   ? DockEdge::left
                   : DockEdge::right;
    }
    const double x = edge == DockEdge::left ? a.left() + 2 : a.right() - capsule.width - 2;
    const double y =
        clamp_between(place.y, dock_line(a), std::max(a.bottom() - size.height - 12, dock_line(a)));
    return {{{x, y}, size}, edge};
}

}  // namespace orvane
