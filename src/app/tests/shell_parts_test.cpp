// The shell's parts built from the desktop application's handle: the quit and the tray reach
// the application's store, state and threads.
#include "app/shell_parts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/tests/app_fixture.h"
#include "db/tests/ops_support_test.h"
#include "shell/fake_tray.h"
#include "shell/quit.h"
#include "shell/shortcut_actions.h"
#include "shell/tests/shell_fixture.h"
#include "shell/tray_menu.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

TEST(ShellWiringTest, PartsWorkOnTheApplicationsOwnStateAndStore) {
    AppFixture f;
    ShellParts& parts = *f.app->shell_parts;
    quit_app(*parts.context);  // before the set-up step: nothing to pause, exits all the same
    EXPECT_EQ(f.desktop.quit_code(), 0);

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

// The features the application is given are the ones its commands, set-up and tray reach; the
// calls that hold the store come on the main thread.
TEST(ShellWiringTest, TheInjectedWindowFeaturesServeTheCommandsAndTheSetUp) {
    LoggingWindowFeatures* features = nullptr;
    AppFixture f([&features](AppContext& app) -> std::unique_ptr<WindowFeatures> {
        auto made = std::make_unique<LoggingWindowFeatures>(app.desktop, app.window_state);
        features = made.get();
        return made;
    });
    ASSERT_NE(features, nullptr);
    ASSERT_TRUE(f.setup());
    EXPECT_EQ(features->log,
              (std::vector<std::string>{"apply_window_mode panel", "install_main_window_events"}));

    EXPECT_EQ(f.value("set_window_mode", {{"mode", "capsule"}}), "capsule");
    EXPECT_EQ(f.value("hide_quick_capture"), nullptr);
    EXPECT_EQ(f.value("set_click_through", {{"enabled", true}}), true);
    quit_app(*f.app->shell_parts->context);
    EXPECT_EQ(features->log,
              (std::vector<std::string>{"apply_window_mode panel", "install_main_window_events",
                                        "apply_window_mode capsule", "hide_capsule_preview",
                                        "hide_quick_capture", "set_click_through true",
                                        "save_main_window_geometry capsule"}));
}

}  // namespace
}  // namespace orvane
