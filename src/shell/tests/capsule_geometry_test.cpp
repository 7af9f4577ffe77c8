// The panel's and the capsule's plain geometry on a 1920 × 1040 work area.
#include "shell/capsule_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvane {
namespace {

constexpr WorkArea kScreen{0, 0, 1920, 1040};
constexpr LogicalSize kStandard{280, 34};

TEST(CapsuleGeometry, SizesAndDockEdgeTexts) {
    EXPECT_EQ(capsule_size("compact"), (LogicalSize{240, 30}));
    EXPECT_EQ(capsule_size("large"), (LogicalSize{340, 40}));
    EXPECT_EQ(capsule_size("standard"), kStandard);
    EXPECT_EQ(capsule_size("Large"), kStandard);
    for (DockEdge edge : {DockEdge::none, DockEdge::top, DockEdge::left, DockEdge::right}) {
        EXPECT_EQ(parse_dock_edge(dock_edge_text(edge)), edge);
    }
    EXPECT_EQ(parse_dock_edge("bottom"), DockEdge::none);
    EXPECT_EQ(parse_dock_edge(""), DockEdge::none);
}

TEST(CapsuleGeometry, PanelSizeAndFirstPlace) {
    EXPECT_EQ(panel_size(std::nullopt, std::nullopt), (LogicalSize{460, 680}));
    EXPECT_EQ(panel_size(300, 400), (LogicalSize{440, 540}));
    EXPECT_EQ(panel_size(1000, std::nullopt), (LogicalSize{720, 680}));
    EXPECT_EQ(panel_size(std::nullopt, 2000), (LogicalSize{460, 960}));
    EXPECT_EQ(default_panel_position({460, 680}, kScreen), (LogicalPosition{1436, 52}));
}

TEST(CapsuleGeometry, RoundsSavedPositionsHalfAwayFromZeroAndSaturates) {
    EXPECT_EQ(round_to_i32(2.5), 3);
    EXPECT_EQ(round_to_i32(-2.5), -3);
    EXPECT_EQ(round_to_i32(799.4999), 799);
    EXPECT_EQ(round_to_i32(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(round_to_i32(-1e12), std::numeric_limits<std::int32_t>::min());
}

TEST(CapsuleGeometry, DocksToTheNearestEdgeWithinReach) {
    struct Case {
        LogicalPosition at;
        DockedPosition expected;
    };
    const Case cases[] = {
        {{10, 500}, {DockEdge::left, 2, 500}},
        {{1625, 300}, {DockEdge::right, 1638, 300}},
        {{800, 40}, {DockEdge::top, 800, 28}},
        // The dock line (8 px away) is nearer than the left edge (20 px).
        {{20, 20}, {DockEdge::top, 20, 28}},
        {{800, 300}, {DockEdge::none, 800, 300}},
        {{-30, 2000}, {DockEdge::none, 4, 998}},
        // At equal distance a side wins over the top.
        {{10, 38}, {DockEdge::left, 2, 38}},
        {{1630, 38}, {DockEdge::right, 1638, 38}},
        // Docked at a side, the capsule stays between the dock line and 8 px above the bottom.
        {{0, 1030}, {DockEdge::left, 2, 998}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capsule_dock_position(c.at, kStandard, kScreen), c.expected)
            << c.at.x << "," << c.at.y;
    }
}

TEST(CapsuleGeometry, CollapsesIntoItsEdgeOrTheNearestOne) {
    struct Case {
        LogicalPosition at;
        DockEdge expected;
    };
    const Case cases[] = {
        {{800, 100}, DockEdge::top},  // 72 px from the dock line
        // 81 px below the dock line and farther from both sides: not the top.
        {{800, 109}, DockEdge::left},
        {{300, 500}, DockEdge::left},
        {{1500, 500}, DockEdge::right},
        {{820, 500}, DockEdge::left},  // as far from both sides: the left
        {{10, 500}, DockEdge::left},   // docked already
        {{1625, 300}, DockEdge::right},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(collapse_dock_edge(c.at, kStandard, kScreen), c.expected)
            << c.at.x << "," << c.at.y;
    }
}

TEST(CapsuleGeometry, WindowPositionByDockEdge) {
    struct Case {
        LogicalPosition place;
        DockEdge edge;
        double room_below;
        LogicalPosition expected;
    };
    const Case cases[] = {
        // The capsule's first place, free: (L + 48, B − h − 36).
        {{48, 970}, DockEdge::none, 0, {48, 970}},
        {{1700, 500}, DockEdge::right, 0, {1638, 500}},
        {{1700, 500}, DockEdge::top, 0, {1636, 28}},
        {{-50, 5}, DockEdge::top, 0, {4, 28}},
        {{900, 2000}, DockEdge::left, 0, {2, 998}},
        // The passive peek's card below: 40 px more room at the bottom.
        {{900, 2000}, DockEdge::left, 40, {2, 958}},
        {{900, 2000}, DockEdge::none, 40, {900, 954}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capsule_window_position(c.place, kStandard, c.edge, c.room_below, kScreen),
                  c.expected)
            << dock_edge_text(c.edge) << " " << c.place.x << "," << c.place.y;
    }
}

TEST(CapsuleGeometry, CollapsedTabs) {
    struct Case {
        DockEdge edge;
        LogicalPosition place;
        WindowRect expected;
    };
    const Case cases[] = {
        {DockEdge::top, {800, 100}, {{800, 26}, {128, 14}}},
        {DockEdge::top, {1900, 100}, {{1780, 26}, {128, 14}}},
        {DockEdge::top, {-10, 100}, {{12, 26}, {128, 14}}},
        {DockEdge::left, {300, 500}, {{0, 500}, {14, 96}}},
        {DockEdge::right, {1500, 500}, {{1906, 500}, {14, 96}}},
        {DockEdge::right, {1500, 1030}, {{1906, 932}, {14, 96}}},
        {DockEdge::left, {300, 0}, {{0, 28}, {14, 96}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(collapsed_tab(c.edge, c.place, kScreen), c.expected) << dock_edge_text(c.edge);
    }
}

TEST(CapsuleGeometry, LayoutRoomAboveAndBelow) {
    struct Case {
        LogicalPosition place;
        double top_extra;
        double bottom_extra;
        CapsuleLayout expected;
    };
    const Case cases[] = {
        {{800, 500}, 38, 100, {false, {{800, 462}, {280, 172}}, 38}},
        // Docked at the top: no room above, the extra goes below.
        {{800, 28}, 38, 100, {true, {{800, 28}, {280, 172}}, 0}},
        // The extras are held to 0..60 and 0..240.
        {{800, 500}, 100, 500, {false, {{800, 440}, {280, 334}}, 60}},
        {{800, 500}, -5, -5, {false, {{800, 500}, {280, 34}}, 0}},
        // Near the bottom the window moves up to keep 8 px free below it.
        {{800, 990}, 0, 200, {false, {{800, 798}, {280, 234}}, 0}},
        // Docked at a side, the window keeps the side.
        {{10, 500}, 20, 0, {false, {{2, 480}, {280, 54}}, 20}},
        {{1625, 500}, 0, 0, {false, {{1638, 500}, {280, 34}}, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capsule_layout(c.place, kStandard, c.top_extra, c.bottom_extra, kScreen),
                  c.expected)
            << c.place.x << "," << c.place.y << " +" << c.top_extra << " +" << c.bottom_extra;
    }
}

TEST(CapsuleGeometry, PreviewPlacement) {
    struct Case {
        std::string kind;
        std::string size;
        std::optional<double> x, y;
        DockEdge stored;
        PreviewPlacement expected;
    };
    const Case cases[] = {
        {"size", "standard", {}, {}, DockEdge::none, {{{1616, 48}, {280, 34}}, DockEdge::none}},
        {"size", "large", {}, {}, DockEdge::none, {{{1556, 48}, {340, 40}}, DockEdge::none}},
        {"size", "compact", {}, {}, DockEdge::left, {{{1656, 48}, {240, 30}}, DockEdge::left}},
        {"size", "standard", -500, {}, DockEdge::none, {{{12, 48}, {280, 34}}, DockEdge::none}},
        // The right edge is 24 px away, the left 1616: it peeks from the right.
        {"edge_peek",
         "standard",
         {},
         {},
         DockEdge::none,
         {{{1638, 48}, {280, 74}}, DockEdge::right}},
        {"edge_peek", "standard", {}, {}, DockEdge::top, {{{1616, 28}, {280, 74}}, DockEdge::top}},
        {"edge_peek",
         "standard",
         300,
         2000,
         DockEdge::none,
         {{{2, 954}, {280, 74}}, DockEdge::left}},
        {"edge_peek",
         "standard",
         300,
         500,
         DockEdge::right,
         {{{1638, 500}, {280, 74}}, DockEdge::right}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            capsule_preview_placement(c.kind, capsule_size(c.size), c.x, c.y, c.stored, kScreen),
            c.expected)
            << c.kind << " " << c.size;
    }
}

}  // namespace
}  // namespace orvane
