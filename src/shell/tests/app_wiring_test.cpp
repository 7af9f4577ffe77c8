// The shell's parts built from the desktop application's handle: the quit and the tray reach
// the application's store, state and threads.
#include "shell/app_wiring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/tests/app_fixture.h"
#include "db/tests/ops_support_test.h"
#include "shell/fake_tray.h"
#include "shell/quit.h"
#include "shell/shortcut_actions.h"
#include "shell/tray_menu.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

TEST(ShellWiringTest, PartsWorkOnTheApplicationsOwnStateAndStore) {
    AppFixture f;
    ShellParts parts(*f.app);
    quit_app(*parts.context);  // before the set-up step: nothing to pause, exits all the same
    EXPECT_EQ(f.shell.quit_code(), 0);

    ASSERT_TRUE(f.setup());
    DbState db = f.app->db.get().value();
    std::string id;
    {
        auto store = db->lock().value();
        id = ops_test::make_task(*store, "write").id;
        ASSERT_TRUE(store->toggle_focus(id));
    }
    auto tray = std::make_shared<FakeTrayBackend>();
    ASSERT_TRUE(setup_tray(parts.context, tray, db->lock().value()->get_settings().value()));
    f.take_events();

    tray->click("presentation_dnd");
    EXPECT_TRUE(**f.app->window_state.presentation_dnd.lock());
    EXPECT_EQ(f.take_events(), std::vector<std::string>{"presentation-dnd-changed"});

    **f.app->window_state.shortcuts.lock() =
        ShortcutSlots{std::nullopt, RegisteredShortcut{8, 1}, std::nullopt};
    global_shortcut_handler(*parts.context, RegisteredShortcut{8, 1}, ShortcutKeyState::pressed);
    EXPECT_TRUE(**f.app->window_state.click_through.lock());

    f.clock->advance(42s);
    tray->click("quit");
    EXPECT_EQ(ops_test::read(*db->lock().value(), id).actual_sec, 42);
}

}  // namespace
}  // namespace orvane
