// Work areas, the clamp into them and the popup helpers, on the fake desktop.
#include "platform/work_area.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/commands.h"
#include "platform/fake_desktop.h"

namespace orvane {
namespace {

constexpr WorkArea kScreen{0, 0, 1920, 1040};

TEST(ClampToWorkArea, KeepsTheMarginsAndPinsWhatDoesNotFit) {
    struct Case {
        LogicalPosition position;
        LogicalSize size;
        WorkArea area;
        LogicalPosition expected;
    };
    const Case cases[] = {
        // Off to the right and above: 12 px from the right edge, 36 px below the top.
        {{2000, -50}, {460, 680}, kScreen, {1448, 36}},
        // Inside: unchanged.
        {{800, 300}, {460, 680}, kScreen, {800, 300}},
        // Below and to the left: 12 px from the left and the bottom.
        {{-400, 5000}, {280, 34}, kScreen, {12, 994}},
        // Taller than the room: pinned to the top margin, the bottom may leave the area.
        {{100, 100}, {460, 700}, {0, 0, 1366, 728}, {100, 36}},
        // Wider than the room: pinned to the left margin.
        {{300, 300}, {2000, 100}, kScreen, {12, 300}},
        // A monitor left of the primary one, at negative coordinates.
        {{-3000, 0}, {460, 680}, {-1920, 0, 1920, 1080}, {-1908, 36}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clamp_to_work_area(c.position, c.size, c.area), c.expected)
            << c.position.x << "," << c.position.y;
    }
}

Monitor monitor(PhysicalRect bounds, PhysicalRect work_area, double scale) {
    Monitor m;
    m.name = "TEST";
    m.bounds = bounds;
    m.work_area = work_area;
    m.scale_factor = scale;
    return m;
}

class MonitorWorkArea : public ::testing::Test {
  protected:
    CommandRegistry commands;
    FakeDesktop desktop{commands};
    std::shared_ptr<FakeWindow> window() {
        WindowDefinition definition;
        definition.label = "probe";
        if (!desktop.window("probe")) (void)desktop.create_window(definition);
        return desktop.fake_window("probe");
    }
};

TEST_F(MonitorWorkArea, IsTheWindowsMonitorInLogicalPixels) {
    struct Case {
        Monitor current;
        WorkArea expected;
    };
    const Case cases[] = {
        {monitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1), {0, 0, 1920, 1040}},
        // Scale 1.5: (0, 0, 2880, 1560) physical pixels.
        {monitor({0, 0, 2880, 1620}, {0, 0, 2880, 1560}, 1.5), {0, 0, 1920, 1040}},
        {monitor({0, 0, 2400, 1350}, {0, 50, 2400, 1300}, 1.25), {0, 40, 1920, 1040}},
        // A work area reported empty gives the whole monitor.
        {monitor({0, 0, 1920, 1080}, {0, 0, 0, 1040}, 1), {0, 0, 1920, 1080}},
        {monitor({-1920, 0, 1920, 1080}, {-1920, 0, 1920, 0}, 1), {-1920, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        desktop.set_monitors(monitor({0, 0, 640, 480}, {0, 0, 640, 480}, 1), c.current);
        EXPECT_EQ(monitor_work_area(*window()), c.expected) << c.current.work_area.width;
    }
}

TEST_F(MonitorWorkArea, FallsBackToThePrimaryThenToAPlainScreen) {
    desktop.set_monitors(monitor({0, 0, 1366, 768}, {0, 0, 1366, 728}, 1));
    auto probe = window();
    probe->fail_operation("current_monitor", "no such monitor");
    EXPECT_EQ(monitor_work_area(*probe), (WorkArea{0, 0, 1366, 728}));
    probe->fail_operation("primary_monitor", "no display");
    EXPECT_EQ(monitor_work_area(*probe), kFallbackWorkArea);
    EXPECT_EQ(kFallbackWorkArea, (WorkArea{0, 0, 1440, 900}));
}

TEST_F(MonitorWorkArea, PopupsAreShownWithoutTheFocusAndWithoutATaskbarButton) {
    auto popup = window();
    popup->clear_operations();
    show_popup_window(*popup);
    EXPECT_EQ(popup->operations(),
              (std::vector<std::string>{"set_skip_taskbar", "set_focusable", "show"}));
    FakeWindowState state = popup->state();
    EXPECT_TRUE(state.visible);
    EXPECT_FALSE(state.focused);
    EXPECT_FALSE(state.focusable);
    EXPECT_TRUE(state.skip_taskbar);

    // A failing step does not stop the next.
    auto other = window();
    other->fail_operation("set_focusable", "refused");
    (void)other->hide();
    show_popup_window(*other);
    EXPECT_TRUE(other->state().visible);

    apply_tool_window_style(*popup, false);
    EXPECT_FALSE(popup->state().skip_taskbar);
}

TEST(ToolWindowStyle, SetsOrClearsBothBitsAndKeepsTheOthers) {
    struct Case {
        std::uint64_t old_style;
        bool on;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {0x0, true, 0x08000080},         {0x00040100, true, 0x08040180},
        {0x08040180, true, 0x08040180},  // already set: the same style, so no Win32 call
        {0x08040180, false, 0x00040100}, {0x00000080, false, 0x0},
        {0xFFFFFFFF, false, 0xF7FFFF7F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tool_window_ex_style(c.old_style, c.on), c.expected) << std::hex << c.old_style;
    }
}

}  // namespace
}  // namespace orvane
