// The main window's definition and how the fake desktop creates it.
#include "config/main_window.h"

#include <gtest/gtest.h>

#include "platform/fake_desktop.h"

namespace orvane {
namespace {

// Literal values pin the label, texts and sizes first, then a comparison of the whole definition
// catches a change in any other field it compares.
TEST(MainWindow, DiffersFromTheDefaultsInSixFlags) {
    const WindowDefinition& main = main_window_definition();
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "青屿待办 Velloran");
    EXPECT_EQ(main.size, (LogicalSize{460, 680}));
    EXPECT_EQ(main.min_size, (LogicalSize{440, 540}));
    EXPECT_EQ(main.max_size, (LogicalSize{720, 960}));
    EXPECT_EQ(main.position, std::nullopt);

    // The url and position are not copied from main, so the comparison also requires "index.html"
    // and no position to be the defaults.
    WindowDefinition expected;  // the defaults, with the six flags of the card
    expected.label = main.label;
    expected.title = main.title;
    expected.size = main.size;
    expected.min_size = main.min_size;
    expected.max_size = main.max_size;
    expected.transparent = true;
    expected.visible = false;
    expected.decorations = false;
    expected.always_on_top = true;
    EXPECT_EQ(main, expected);
    // If a default changed, both sides of the comparison above would change together and still
    // match; these checks name the values outright.
    EXPECT_TRUE(main.resizable && main.focus && main.focusable && !main.skip_taskbar);
}

TEST(MainWindow, StartsHiddenWithinItsLimits) {
    CommandRegistry commands;
    FakeDesktop desktop(commands);
    ASSERT_TRUE(desktop.create_window(main_window_definition()));
    auto main = desktop.fake_window("main");
    EXPECT_FALSE(main->state().visible);
    EXPECT_EQ(main->state().size, (LogicalSize{460, 680}));
    // An out-of-range request succeeds and is clamped per side: 100x100 becomes 440x540, and
    // 2000x2000 below becomes 720x960.
    ASSERT_TRUE(main->set_size({100, 100}));
    EXPECT_EQ(main->state().size, (LogicalSize{440, 540}));
    ASSERT_TRUE(main->set_size({2000, 2000}));
    EXPECT_EQ(main->state().size, (LogicalSize{720, 960}));
}

}  // namespace
}  // namespace orvane
