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

// Runs the reminder card, clipboard and shortcut commands on a set-up application whose windows,
// clipboard and shortcut service are fakes, and checks them by their answers, the stored settings,
// the fakes' state and the events sent. Those events gather in one queue that take_events empties,
// so the fixture clears it after set-up and a test sees just its own. The shortcut tests follow
// the texts through parsing, registration and the save, and check what is left when a step
// refuses. The last two tests run set-up themselves, because the stored texts or the service
// starter must be in place before it.
struct PopupCommandsFixture : AppFixture {
    PopupCommandsFixture() {
        EXPECT_TRUE(setup());
        take_events();
    }
    DbGuard& db() { return **app->db.get(); }
    // The lock is a temporary that goes at the end of the statement. Locking fails once the store
    // is poisoned, so a test has to read settings before it calls poison().
    Settings stored() { return db().lock().value()->get_settings().value(); }
    // Writes to the store directly, past the commands, so no settings-updated event follows: the
    // card test finds only card events after it.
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
    // No card has been shown yet, so there is no window whose position could be saved.
    EXPECT_EQ(save_reminder_popup_position(*f.app, f.db()).error(),
              "reminder-popup window not found");
    f.change([](Settings& s) { s.reminder_position = "bottom-right"; });
    ASSERT_TRUE(show_reminder_popup(*f.app, f.db(), card(false)));
    auto window = f.desktop.fake_window("reminder-popup");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->state().position, (LogicalPosition{1552, 962}));
    EXPECT_THAT(f.take_events(), ElementsAre("reminder-popup-data", "reminder-popup-data"));

    // Moves the fake window as a drag would. The save command is given no coordinates: it reads
    // them from the window, here 900 and 500.
    ASSERT_TRUE(window->set_position({900, 500}));
    auto saved = save_reminder_popup_position(*f.app, f.db());
    ASSERT_TRUE(saved) << saved.error();
    // A saved drag replaces the stored corner: bottom-right becomes custom, with the coordinates
    // beside it.
    EXPECT_EQ(saved->value().at("reminderPosition"), "custom");
    EXPECT_EQ(saved->value().at("reminderX"), 900);
    EXPECT_EQ(f.stored().reminder_y, 500);
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated"));

    // Comes last, because later locks of the store fail. A preview card needs the store as well,
    // so it is refused too.
    f.db().poison();
    EXPECT_EQ(show_reminder_popup(*f.app, f.db(), card(true)).error(), "db lock poisoned");
    EXPECT_EQ(save_reminder_popup_position(*f.app, f.db()).error(), "db lock poisoned");
}

TEST(PopupCommands, ClipboardTextIsValidUtf8OrEmpty) {
    PopupCommandsFixture f;
    EXPECT_EQ(read_clipboard_text(*f.app)->value(), "");
    // The byte ff cannot occur in UTF-8. It is replaced by U+FFFD, the bytes ef bf bd, while the
    // characters before it and the line break after it stay.
    f.desktop.fake_clipboard().set(std::string("买牛奶\xff\n"));
    EXPECT_EQ(read_clipboard_text(*f.app)->value(), "买牛奶\xef\xbf\xbd\n");
    f.desktop.fake_clipboard().fail_with("the clipboard's owner did not answer");
    EXPECT_EQ(read_clipboard_text(*f.app).error(), "the clipboard's owner did not answer");
}

struct ShortcutFixture : PopupCommandsFixture {
    ShortcutFixture() {
        // No value means no warning: all three default shortcuts were registered.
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
    // Alt+L and Alt+M are already held by the application itself, so a rebinding has to accept its
    // own shortcuts again.
    auto saved = update_shortcuts(*f.app, f.db(), &f.service, {" Alt + Q ", "Alt+L", "Alt+M"});
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->value().at("shortcutQuickCapture"), " Alt + Q ");
    // The spaces are kept in the store and ignored only in parsing: the same text answers to a
    // press of Alt+Q below.
    EXPECT_EQ(f.stored().shortcut_quick_capture, " Alt + Q ");
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated"));
    EXPECT_TRUE(f.service.press(f.key("Alt+Q")));
    EXPECT_FALSE(f.service.press(f.key("Alt+Space")));
}

TEST(ShortcutCommands, RefusalsLeaveShortcutsAndSettingsAsTheyWere) {
    ShortcutFixture f;
    f.service.take(f.key("Alt+Q"), "Alt+KeyQ is already grabbed by another client");
    // One case for each kind of refusal: the service turns a shortcut down, two texts mean the
    // same keys, a text cannot be parsed. Duplicates are found on the parsed keys, since Alt+L and
    // Alt+KeyL differ as texts.
    const std::vector<std::pair<ShortcutTexts, std::string>> cases = {
        {{"Alt+Q", "Alt+L", "Alt+M"},
         "极速录入 快捷键已被系统或其他应用占用 (Alt+KeyQ is already grabbed by another client)"},
        {{"Alt+Space", "Alt+L", "Alt+KeyL"}, "3 个全局快捷键不能重复"},
        {{"Alt+Space", " ", "Alt+M"}, "鼠标穿透锁定 快捷键无效 ( ): empty token"},
    };
    // The cases share one fixture, so each refusal must leave the defaults in place for the next
    // case to start from.
    for (const auto& [texts, error] : cases) {
        EXPECT_EQ(update_shortcuts(*f.app, f.db(), &f.service, texts).error(), error);
        EXPECT_EQ(f.stored().shortcut_quick_capture, "Alt+Space");
        EXPECT_EQ(f.slots(), f.defaults);
        EXPECT_TRUE(f.service.press(f.key("Alt+Space")));
        EXPECT_THAT(f.take_events(), IsEmpty());
    }
    // Without a service even distinct, readable shortcuts are refused, with an error of its own.
    EXPECT_EQ(update_shortcuts(*f.app, f.db(), nullptr, {"F1", "F2", "F3"}).error(),
              "the global shortcut service is not running");
}

TEST(ShortcutCommands, TheStatusSaysWhichShortcutsTookAndWhyTheOthersDidNot) {
    PopupCommandsFixture f;
    FakeGlobalShortcuts service;
    // Taken before the shortcuts are set up, so that the first registration already meets the
    // refusal.
    service.take(parse_accelerator("Alt+Space").value(), "Alt+Space is held by the window manager");
    Guarded<ShortcutStatus>& status = f.app->window_state.shortcut_status;
    // The returned value is the warning, so true here means that something was refused.
    ASSERT_TRUE(
        setup_global_shortcuts(&service, f.app->window_state.shortcuts, f.stored(), &status));
    const std::string refusal =
        "极速录入 快捷键已被系统或其他应用占用 (Alt+Space is held by the window manager)";
    // A refusal by the service stays with its slot: Alt+Space is turned down, yet Alt+L and Alt+M
    // are registered and carry no error.
    json taken = shortcut_status_json(**status.lock());
    EXPECT_EQ(
        taken.dump(),
        json({{"clickThrough", {{"error", nullptr}, {"registered", true}, {"shortcut", "Alt+L"}}},
              {"quickCapture",
               {{"error", refusal}, {"registered", false}, {"shortcut", "Alt+Space"}}},
              {"toggleMode", {{"error", nullptr}, {"registered", true}, {"shortcut", "Alt+M"}}}})
            .dump());

    // A refused rebinding changes nothing; a good one clears the refusal.
    EXPECT_FALSE(update_shortcuts(*f.app, f.db(), &service, {"Alt+Space", "Alt+K", "Alt+M"}));
    // The refused call asked for Alt+K, but the status still shows Alt+L, the shortcut in force.
    EXPECT_EQ(shortcut_status_json(**status.lock()), taken);
    ASSERT_TRUE(update_shortcuts(*f.app, f.db(), &service, {"Alt+Q", "Alt+L", "Alt+M"}));
    const json rebound = shortcut_status_json(**status.lock());
    EXPECT_EQ(rebound["quickCapture"],
              json({{"error", nullptr}, {"registered", true}, {"shortcut", "Alt+Q"}}));

    // Texts that do not read register nothing: every slot says why.
    PopupCommandsFixture bad;
    // This copy is changed in memory and not saved: the registration works from the settings it is
    // passed.
    Settings settings = bad.stored();
    settings.shortcut_toggle_mode = "Alt+";
    ASSERT_TRUE(setup_global_shortcuts(&service, bad.app->window_state.shortcuts, settings,
                                       &bad.app->window_state.shortcut_status));
    const json unread = shortcut_status_json(**bad.app->window_state.shortcut_status.lock());
    EXPECT_EQ(unread["quickCapture"]["registered"], false);
    // The quick capture text is fine, yet its slot carries the error of the toggle text, because
    // one unreadable text stops all three.
    EXPECT_EQ(unread["quickCapture"]["error"], "切换面板/胶囊 快捷键无效 (Alt+): empty token");
}

TEST(ShortcutCommands, AFailedSaveAfterTheRegistrationBringsThePreviousSetBack) {
    ShortcutFixture f;
    // F1 to F3 are readable and free, so registration succeeds and the save is the step that
    // fails. The new keys must then be released and the old ones put back, or the running
    // shortcuts would differ from the stored ones.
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

namespace orvane {
namespace {

// Puts the application's handler into the fake, so that a press made by a test reaches the
// application, and returns the same object the test holds.
Result<std::shared_ptr<GlobalShortcuts>> started(std::shared_ptr<FakeGlobalShortcuts> service,
                                                 ShortcutHandler handler) {
    service->set_handler(std::move(handler));
    return std::shared_ptr<GlobalShortcuts>(service);
}

TEST(StartUpShortcuts, StoredTextsAreRegisteredAndTheirPressesAct) {
    // The plain fixture has not run set-up yet, which leaves room to store the settings that
    // set-up will read.
    AppFixture f;
    f.store_settings([](Settings& s) {
        s.ai_api_port = 0;
        s.shortcut_click_through = "Control+Alt+K";
    });
    auto service = std::make_shared<FakeGlobalShortcuts>();
    SetupOptions options = f.options();
    options.start_shortcuts = [service](ShortcutHandler handler) {
        return started(service, std::move(handler));
    };
    ASSERT_TRUE(setup_app(*f.app, options));
    EXPECT_EQ(service->registered().size(), 3u);
    EXPECT_EQ(f.app->global_shortcuts.get().value(), service);
    // Stored as Control+Alt+K and pressed as ctrl+alt+k: both parse to the same keys.
    ASSERT_TRUE(service->press(parse_accelerator("ctrl+alt+k").value()));
    EXPECT_TRUE(**f.app->window_state.click_through.lock());
}

TEST(StartUpShortcuts, EachFailureIsOneWarningAndStartUpGoesOn) {
    AppFixture f;
    SetupOptions options = f.options();
    // The starter itself fails here, so there is no service at all; set-up logs the reason and
    // still succeeds.
    options.start_shortcuts = [](ShortcutHandler) -> Result<std::shared_ptr<GlobalShortcuts>> {
        return fail("no X display");
    };
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(f.setup_with(options));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("Failed to init global shortcut plugin: no X display\n"));

    AppFixture taken;
    auto service = std::make_shared<FakeGlobalShortcuts>();
    // Here the service starts but one shortcut is held. The other two are still registered, hence
    // the count of 2 below.
    service->take(parse_accelerator("Alt+M").value(), "held");
    SetupOptions with_service = taken.options();
    with_service.start_shortcuts = [service](ShortcutHandler handler) {
        return started(service, std::move(handler));
    };
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(taken.setup_with(with_service));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("Shortcut registration warning: 切换面板/胶囊 "
                                     "快捷键已被系统或其他应用占用 (held)\n"));
    EXPECT_EQ(service->registered().size(), 2u);
}

}  // namespace
}  // namespace orvane
