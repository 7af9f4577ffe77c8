// The reminder card, clipboard and shortcut commands on the in-memory desktop.
#include "app/popup_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/tests/app_fixture.h"
#include "platform/fake_services.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct PopupCommandsFixture : AppFixture {
    PopupCommandsFixture() {
        EXPECT_TRUE(setup());
        take_events();
    }
    DbGuard& db() { return **app->db.get(); }
    Settings stored() { return db().lock().value()->get_settings().value(); }
    void change(const std::function<void(Settings&)>& edit) {
        auto lock = db().lock().value();
        Settings settings = lock->get_settings().value();
        edit(settings);
        ASSERT_TRUE(lock->save_settings(settings));
    }
    ShortcutSlots slots() { return **app->window_state.shortcuts.lock(); }
};

ReminderPopupPayload card(bool preview) {
    return ReminderPopupPayload{"periodic",   "rest-default", "久坐休息",  "",
                                std::nullopt, preview,        std::nullopt};
}

TEST(PopupCommands, CardOpensAtTheStoredCornerAndADragIsSaved) {
    PopupCommandsFixture f;
    EXPECT_EQ(save_reminder_popup_position(*f.app, f.db()).error(),
              "reminder-popup window not found");
    f.change([](Settings& s) { s.reminder_position = "bottom-right"; });
    ASSERT_TRUE(show_reminder_popup(*f.app, f.db(), card(false)));
    auto window = f.desktop.fake_window("reminder-popup");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->state().position, (LogicalPosition{1552, 962}));
    EXPECT_THAT(f.take_events(), ElementsAre("reminder-popup-data", "reminder-popup-data"));

    ASSERT_TRUE(window->set_position({900, 500}));
    auto saved = save_reminder_popup_position(*f.app, f.db());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->value().at("reminderPosition"), "custom");
    EXPECT_EQ(saved->value().at("reminderX"), 900);
    EXPECT_EQ(f.stored().reminder_y, 500);
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated"));

    f.db().poison();
    EXPECT_EQ(show_reminder_popup(*f.app, f.db(), card(true)).error(), "db lock poisoned");
    EXPECT_EQ(save_reminder_popup_position(*f.app, f.db()).error(), "db lock poisoned");
}

TEST(PopupCommands, ClipboardTextIsValidUtf8OrEmpty) {
    PopupCommandsFixture f;
    EXPECT_EQ(read_clipboard_text(*f.app)->value(), "");
    f.desktop.fake_clipboard().set(std::string("买牛奶\xff\n"));
    EXPECT_EQ(read_clipboard_text(*f.app)->value(), "买牛奶\xef\xbf\xbd\n");
    f.desktop.fake_clipboard().fail_with("the clipboard's owner did not answer");
    EXPECT_EQ(read_clipboard_text(*f.app).error(), "the clipboard's owner did not answer");
}

struct ShortcutFixture : PopupCommandsFixture {
    ShortcutFixture() {
        EXPECT_EQ(setup_global_shortcuts(&service, app->window_state.shortcuts, stored()),
                  std::nullopt);
        defaults = slots();
    }
    Accelerator key(std::string_view text) { return parse_accelerator(text).value(); }
    FakeGlobalShortcuts service;
    ShortcutSlots defaults;
};

TEST(ShortcutCommands, RebindingStoresTheTextsAsReceived) {
    ShortcutFixture f;
    auto saved = update_shortcuts(*f.app, f.db(), &f.service, {" Alt + Q ", "Alt+L", "Alt+M"});
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->value().at("shortcutQuickCapture"), " Alt + Q ");
    EXPECT_EQ(f.stored().shortcut_quick_capture, " Alt + Q ");
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated"));
    EXPECT_TRUE(f.service.press(f.key("Alt+Q")));
    EXPECT_FALSE(f.service.press(f.key("Alt+Space")));
}

TEST(ShortcutCommands, RefusalsLeaveShortcutsAndSettingsAsTheyWere) {
    ShortcutFixture f;
    f.service.take(f.key("Alt+Q"), "Alt+KeyQ is already grabbed by another client");
    const std::vector<std::pair<ShortcutTexts, std::string>> cases = {
        {{"Alt+Q", "Alt+L", "Alt+M"},
         "极速录入 快捷键已被系统或其他应用占用 (Alt+KeyQ is already grabbed by another client)"},
        {{"Alt+Space", "Alt+L", "Alt+KeyL"}, "3 个全局快捷键不能重复"},
        {{"Alt+Space", " ", "Alt+M"}, "鼠标穿透锁定 快捷键无效 ( ): empty token"},
    };
    for (const auto& [texts, error] : cases) {
        EXPECT_EQ(update_shortcuts(*f.app, f.db(), &f.service, texts).error(), error);
        EXPECT_EQ(f.stored().shortcut_quick_capture, "Alt+Space");
        EXPECT_EQ(f.slots(), f.defaults);
        EXPECT_TRUE(f.service.press(f.key("Alt+Space")));
        EXPECT_THAT(f.take_events(), IsEmpty());
    }
    EXPECT_EQ(update_shortcuts(*f.app, f.db(), nullptr, {"F1", "F2", "F3"}).error(),
              "the global shortcut service is not running");
}

TEST(ShortcutCommands, AFailedSaveAfterTheRegistrationBringsThePreviousSetBack) {
    ShortcutFixture f;
    f.db().poison();
    EXPECT_EQ(update_shortcuts(*f.app, f.db(), &f.service, {"F1", "F2", "F3"}).error(),
              "db lock poisoned");
    EXPECT_EQ(f.slots(), f.defaults);
    EXPECT_TRUE(f.service.press(f.key("Alt+Space")));
    EXPECT_FALSE(f.service.press(f.key("F1")));
    EXPECT_THAT(f.take_events(), IsEmpty());
}

}  // namespace
}  // namespace orvane
