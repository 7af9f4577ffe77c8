// The tray built on the fake backend: its entries and texts, its refresh after each state
// change, and what its menu items and icon do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/tests/shell_fixture.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Nothing is saved first, so the texts are the ones the fixture's own settings give: Chinese, the
// panel shape and Alt+Space.
TEST(TraySetupTest, BuildsTheMenuOnceWithTheStartUpTexts) {
    ShellFixture f;
    ASSERT_TRUE(f.build_tray());
    // The ids are the handles that item() and click() take in the other tests, and each "-" is a
    // separator. ElementsAre also pins the order, and would fail if building added the entries
    // twice.
    EXPECT_THAT(f.tray->menu(), ElementsAre("primary_window_action", "quick_capture", "-",
                                            "presentation_dnd", "-", "quit"));
    EXPECT_EQ(f.tray->item("primary_window_action").text, "收起为时间胶囊");
    EXPECT_EQ(f.tray->item("quick_capture").text, "极速录入 (Alt+Space)");
    EXPECT_EQ(f.tray->item("presentation_dnd").text, "投屏免打扰");
    EXPECT_EQ(f.tray->item("presentation_dnd").kind, TrayItemKind::check);
    EXPECT_FALSE(f.tray->item("presentation_dnd").checked);
    EXPECT_EQ(f.tray->item("quit").text, "退出青屿待办");

    auto icon = f.tray->icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->id, "main-tray");
    EXPECT_EQ(icon->tooltip, "青屿待办 Velloran");
    // A left click has its own job, bringing the main window back, so it must not open the menu as
    // well.
    EXPECT_FALSE(icon->menu_on_left_click);
}

// The settings are saved before the tray is built, because building reads the language, the shape
// and the shortcut for its first texts.
TEST(TraySetupTest, EnglishCapsuleAndTheStoredShortcut) {
    ShellFixture f;
    f.save([](Settings& s) {
        s.language = "en-US";
        s.window_mode = "capsule";
        // The stored spelling differs from the shown one: "CommandOrControl" becomes "Ctrl" and
        // "KeyK" becomes "K", so the entry reads Ctrl+Shift+K.
        s.shortcut_quick_capture = "CommandOrControl+Shift+KeyK";
    });
    ASSERT_TRUE(f.build_tray());
    EXPECT_EQ(f.tray->item("primary_window_action").text, "Expand Panel");
    EXPECT_EQ(f.tray->item("quick_capture").text, "Quick Capture (Ctrl+Shift+K)");
    EXPECT_EQ(f.tray->item("presentation_dnd").text, "Presentation DND");
    EXPECT_EQ(f.tray->item("quit").text, "Quit Velloran");
}

TEST(TraySetupTest, LanguageFromTheEnvironmentWhenTheSettingIsAutomatic) {
    // The blank LC_ALL is passed over, then LC_MESSAGES decides for English before LANG is asked.
    // If LANG came first, zh_CN would give the Chinese text.
    ShellFixture f(
        ShellFixture::Env{{"LC_ALL", " "}, {"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "zh_CN"}});
    ASSERT_TRUE(f.build_tray());
    EXPECT_EQ(f.tray->item("quit").text, "Quit Velloran");
}

// Each case makes one build step fail and checks the error's prefix, which tells the steps apart,
// and whether the items were already stored in tray_state.
TEST(TraySetupTest, FailuresNameTheirStepAndKeepTheItemsMadeBeforeTheMenu) {
    struct Case {
        const char* step;
        const char* error;
        bool items_kept;
    };
    // The items are stored once they have all been made and before the menu is put together. A
    // failing item or separator therefore leaves tray_state empty, while a failing menu or icon
    // leaves it filled.
    const Case cases[] = {
        {"item", "tray item: no item", false},
        {"separator", "tray sep: no item", false},
        {"menu", "tray menu: no item", true},
        {"icon", "build tray: no item", true},
    };
    for (const Case& c : cases) {
        ShellFixture f;
        f.tray->fail_step(c.step, "no item");
        auto built = f.build_tray();
        ASSERT_FALSE(built) << c.step;
        EXPECT_EQ(built.error(), c.error);
        // There are two layers here: lock() gives a result that fails when the lock is poisoned,
        // and the value inside is an optional that stays empty until the items are stored.
        EXPECT_EQ(f.tray_state.lock().value()->has_value(), c.items_kept) << c.step;
        // The application goes on: a later refresh is harmless either way.
        refresh_tray_menu(*f.context, std::nullopt, true, std::nullopt);
        // The refresh passed do-not-disturb as on, so the check mark shows whether it found stored
        // items to update. Without them the item reads as unchecked.
        EXPECT_EQ(f.tray->item("presentation_dnd").checked, c.items_kept) << c.step;
    }
}

// Do-not-disturb or a hidden window gives "Open Velloran" whatever the mode. Otherwise "capsule"
// gives "Expand Panel", and every other mode tried here gives "Collapse to Capsule".
TEST(TrayRefreshTest, TextsFollowModeVisibilityAndDoNotDisturb) {
    struct Case {
        const char* what;
        std::optional<std::string> mode;
        std::optional<bool> dnd;
        bool main_hidden;
        const char* primary;
        bool checked;
    };
    // An empty mode or dnd means no override, so the refresh falls back to the stored state. In
    // "dnd on while visible" the window is never hidden, so the open text comes from the override
    // alone.
    const Case cases[] = {
        {"panel from the settings", std::nullopt, std::nullopt, false, "Collapse to Capsule",
         false},
        {"capsule override", std::string("capsule"), std::nullopt, false, "Expand Panel", false},
        {"other mode", std::string("floating"), std::nullopt, false, "Collapse to Capsule", false},
        {"hidden panel", std::nullopt, std::nullopt, true, "Open Velloran", false},
        {"hidden capsule", std::string("capsule"), std::nullopt, true, "Open Velloran", false},
        {"dnd on while visible", std::string("capsule"), true, false, "Open Velloran", true},
        {"dnd off override", std::nullopt, false, false, "Collapse to Capsule", false},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps a hidden window or a changed text from reaching the
        // next one.
        ShellFixture f;
        f.save([](Settings& s) { s.language = "en"; });
        ASSERT_TRUE(f.build_tray());
        if (c.main_hidden) {
            // The window is hidden after the tray was built, so the open text can only come from
            // the refresh that follows.
            ASSERT_TRUE(f.main_window->hide());
        }
        refresh_tray_menu(*f.context, c.mode, c.dnd, std::nullopt);
        EXPECT_EQ(f.tray->item("primary_window_action").text, c.primary) << c.what;
        EXPECT_EQ(f.tray->item("presentation_dnd").checked, c.checked) << c.what;
    }
}

TEST(TrayRefreshTest, AnUnreadableVisibilityCountsAsVisibleForTheTextButNotForTheAction) {
    ShellFixture f;
    f.save([](Settings& s) { s.language = "en"; });
    ASSERT_TRUE(f.build_tray());
    // The failure is set after building and still holds during the click further down, so the
    // refresh and the click both meet it.
    f.main_window->fail_operation("is_visible", "no answer");
    refresh_tray_menu(*f.context, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(f.tray->item("primary_window_action").text, "Collapse to Capsule");

    // The item then opens the panel rather than switching the shape.
    f.tray->click("primary_window_action");
    // Switching the shape would have stored "capsule". The mode stays "panel", and the log shows
    // the panel being applied and shown with focus.
    EXPECT_EQ(f.settings().window_mode, "panel");
    EXPECT_THAT(f.windows.log,
                ElementsAre("apply_window_mode panel", "show_main_window take focus"));
    EXPECT_TRUE(f.main_window->state().focused);
}

TEST(TrayRefreshTest, ReadsTheStoredStateWithoutOverrides) {
    ShellFixture f;
    ASSERT_TRUE(f.build_tray());
    // These changes come after the tray was built and no override is passed below, so the refresh
    // has to read every value again.
    f.save([](Settings& s) {
        s.language = "en";
        s.window_mode = "capsule";
        s.shortcut_quick_capture = "Alt+Q";
    });
    **f.state.presentation_dnd.lock() = true;
    refresh_tray_menu(*f.context, std::nullopt, std::nullopt, std::nullopt);
    // The stored shape is the capsule, but do-not-disturb is on and decides the text first.
    EXPECT_EQ(f.tray->item("primary_window_action").text, "Open Velloran");
    EXPECT_TRUE(f.tray->item("presentation_dnd").checked);
    EXPECT_EQ(f.tray->item("quick_capture").text, "Quick Capture (Alt+Q)");
    EXPECT_EQ(f.tray->item("quit").text, "Quit Velloran");

    // An override wins over the stored shortcut.
    refresh_tray_menu(*f.context, std::nullopt, false, std::string("Ctrl+KeyN"));
    EXPECT_EQ(f.tray->item("quick_capture").text, "Quick Capture (Ctrl+N)");
    // The override of false outranks the stored true, so the capsule's own text shows again.
    EXPECT_EQ(f.tray->item("primary_window_action").text, "Expand Panel");
}

TEST(TrayRefreshTest, UnreadableSettingsGiveChineseAndThePanelAndKeepTheShortcutText) {
    // The environment and the saved language both say English, so the Chinese texts after the
    // poisoning can only be the fallback for settings that cannot be read.
    ShellFixture f(ShellFixture::Env{{"LANG", "en_US.UTF-8"}});
    f.save([](Settings& s) {
        s.language = "en";
        s.shortcut_quick_capture = "Alt+Q";
    });
    ASSERT_TRUE(f.build_tray());
    ASSERT_EQ(f.tray->item("quick_capture").text, "Quick Capture (Alt+Q)");
    f.db->poison();
    refresh_tray_menu(*f.context, std::nullopt, std::nullopt, std::nullopt);
    // Both fallbacks show in this one text: it is Chinese, and it is the collapse text that
    // belongs to the panel.
    EXPECT_EQ(f.tray->item("primary_window_action").text, "收起为时间胶囊");
    EXPECT_EQ(f.tray->item("quit").text, "退出青屿待办");
    EXPECT_EQ(f.tray->item("quick_capture").text, "Quick Capture (Alt+Q)") << "left as it was";

    refresh_tray_menu(*f.context, std::nullopt, std::nullopt, std::string("Alt+W"));
    // With an override the shortcut is known without the settings, so the text is written again,
    // now in the fallback language.
    EXPECT_EQ(f.tray->item("quick_capture").text, "极速录入 (Alt+W)");
}

TEST(TrayRefreshTest, TheQuickCaptureItemNamesItsShortcutOnlyWhileItIsRegistered) {
    ShellFixture f;
    // With this pointer set, the shown key depends on the registration status. The tests that do
    // not set it see the stored shortcut without registering anything.
    f.context->shortcut_status = &f.state.shortcut_status;
    // Slot 0 belongs to quick capture. Its three values are the shortcut text, whether it is
    // registered, and the error message.
    auto quick_capture = [&](ShortcutSlotStatus slot) {
        (**f.state.shortcut_status.lock())[0] = std::move(slot);
    };
    // Refused at start-up (the window manager holds Alt+Space): the item opens the window all
    // the same, but names no key that does nothing.
    quick_capture({"Alt+Space", false, "极速录入 快捷键已被系统或其他应用占用 (taken)"});
    ASSERT_TRUE(f.build_tray());
    EXPECT_EQ(f.tray->item("quick_capture").text, "极速录入");

    // Rebound to a free combination, in another spelling of the same keys.
    quick_capture({"Alt+KeyQ", true, ""});
    // The slot says "Alt+KeyQ" and the override "Alt+Q". The two must be compared as keys and not
    // as plain text, or the entry would lose its shortcut here.
    refresh_tray_menu(*f.context, std::nullopt, std::nullopt, std::string("Alt+Q"));
    EXPECT_EQ(f.tray->item("quick_capture").text, "极速录入 (Alt+Q)");

    // A stored text that was never registered (saved or imported without a rebinding).
    f.save([](Settings& s) { s.shortcut_quick_capture = "Alt+W"; });
    // The slot still holds Alt+KeyQ as registered, but the stored text is now Alt+W. A registered
    // slot is not enough: it has to be for the same keys.
    refresh_tray_menu(*f.context, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(f.tray->item("quick_capture").text, "极速录入");

    // A status that cannot be read counts as not registered.
    f.state.shortcut_status.poison();
    // The same override showed its key a moment ago, so only the poisoned status can have removed
    // it.
    refresh_tray_menu(*f.context, std::nullopt, std::nullopt, std::string("Alt+Q"));
    EXPECT_EQ(f.tray->item("quick_capture").text, "极速录入");
}

// In both situations the refresh must return quietly, since callers may ask for one at any time in
// the tray's life.
TEST(TrayRefreshTest, NothingBeforeTheTrayIsBuiltOrWithItsLockPoisoned) {
    ShellFixture f;
    refresh_tray_menu(*f.context, std::nullopt, true, std::nullopt);  // no tray yet
    ASSERT_TRUE(f.build_tray());
    f.tray_state.poison();
    refresh_tray_menu(*f.context, std::nullopt, true, std::nullopt);
    // The refresh asked for the check mark to be on. It stays off because the items cannot be
    // reached through the poisoned lock.
    EXPECT_FALSE(f.tray->item("presentation_dnd").checked);
}

// One click has to change three things together: the stored mode, the event sent out and the
// item's text. The test never calls the refresh itself, so the click must do it.
TEST(TrayMenuTest, PrimaryItemSwitchesPanelAndCapsule) {
    ShellFixture f;
    f.save([](Settings& s) { s.language = "en"; });
    ASSERT_TRUE(f.build_tray());
    f.tray->click("primary_window_action");
    EXPECT_EQ(f.settings().window_mode, "capsule");
    EXPECT_THAT(f.take_events(), ElementsAre("window-mode-changed \"capsule\""));
    EXPECT_EQ(f.tray->item("primary_window_action").text, "Expand Panel");

    f.tray->click("primary_window_action");
    EXPECT_EQ(f.settings().window_mode, "panel");
    // Only the second event is left, because take_events also empties the list.
    EXPECT_THAT(f.take_events(), ElementsAre("window-mode-changed \"panel\""));
    EXPECT_EQ(f.tray->item("primary_window_action").text, "Collapse to Capsule");
}

// The text falls back to the panel when the settings cannot be read, but the action does not: no
// window call is made and no event is sent.
TEST(TrayMenuTest, PrimaryItemDoesNothingWhenTheSettingsCannotBeRead) {
    ShellFixture f;
    ASSERT_TRUE(f.build_tray());
    f.db->poison();
    f.tray->click("primary_window_action");
    EXPECT_THAT(f.windows.log, IsEmpty());
    EXPECT_THAT(f.take_events(), IsEmpty());
}

TEST(TrayMenuTest, PrimaryItemLeavesDoNotDisturbForThePanel) {
    ShellFixture f;
    f.save([](Settings& s) {
        s.language = "en";
        s.window_mode = "panel";
    });
    ASSERT_TRUE(f.build_tray());
    // Turning do-not-disturb on through its own item also hides the main window, which gives the
    // state the primary item has to undo.
    f.tray->click("presentation_dnd");
    ASSERT_TRUE(f.tray->item("presentation_dnd").checked);
    ASSERT_FALSE(f.main_window->state().visible);
    // The events and window calls of the first click are dropped, so the exact lists below hold
    // only what the primary item causes.
    f.take_events();
    f.windows.log.clear();

    f.tray->click("primary_window_action");
    EXPECT_FALSE(**f.state.presentation_dnd.lock());
    // Do-not-disturb is left before the panel is opened. The mode event is sent even though the
    // stored mode was "panel" all along.
    EXPECT_THAT(f.take_events(),
                ElementsAre("presentation-dnd-changed false", "window-mode-changed \"panel\""));
    EXPECT_THAT(f.windows.log,
                ElementsAre("apply_window_mode panel", "show_main_window take focus"));
    EXPECT_TRUE(f.main_window->state().visible);
    EXPECT_TRUE(f.main_window->state().focused);
    EXPECT_FALSE(f.tray->item("presentation_dnd").checked);
    EXPECT_EQ(f.tray->item("primary_window_action").text, "Collapse to Capsule");
}

TEST(TrayMenuTest, PrimaryItemOpensAHiddenCapsuleAsThePanel) {
    ShellFixture f;
    f.save([](Settings& s) { s.window_mode = "capsule"; });
    ASSERT_TRUE(f.build_tray());
    ASSERT_TRUE(f.main_window->hide());
    f.tray->click("primary_window_action");
    // A plain switch from the capsule would store "panel" too, so it is the visibility check that
    // shows the window was opened.
    EXPECT_EQ(f.settings().window_mode, "panel");
    EXPECT_TRUE(f.main_window->state().visible);
    EXPECT_THAT(f.take_events(), ElementsAre("window-mode-changed \"panel\"")) << "dnd was off";
}

TEST(TrayMenuTest, DoNotDisturbItemHidesEverythingAndBringsOnlyTheMainWindowBack) {
    ShellFixture f;
    f.save([](Settings& s) { s.language = "en"; });
    ASSERT_TRUE(f.build_tray());
    // Three more windows are opened beside the main one, so that hiding all of them and bringing
    // back only one can be told apart.
    auto popup = f.open_window("reminder-popup");
    auto capture = f.open_window("quick-capture");
    auto preview = f.open_window("capsule-preview");
    **f.state.reminder_popup.lock() = ReminderPopupPayload{};

    f.tray->click("presentation_dnd");
    EXPECT_TRUE(**f.state.presentation_dnd.lock());
    for (const auto& window : {popup, capture, preview, f.main_window}) {
        EXPECT_FALSE(window->state().visible) << window->label();
    }
    // The outer value() is the lock's result and has_value() asks about the payload, so this fails
    // if the popup was only hidden and its content kept.
    EXPECT_FALSE(f.state.reminder_popup.lock().value()->has_value()) << "payload forgotten";
    EXPECT_THAT(f.take_events(), ElementsAre("presentation-dnd-changed true"));
    EXPECT_TRUE(f.tray->item("presentation_dnd").checked);
    EXPECT_EQ(f.tray->item("primary_window_action").text, "Open Velloran");

    // The second click turns the mode off again. The windows that were open before are not
    // remembered, so the popup and the capture window stay hidden.
    f.tray->click("presentation_dnd");
    EXPECT_FALSE(**f.state.presentation_dnd.lock());
    EXPECT_TRUE(f.main_window->state().visible);
    EXPECT_TRUE(f.main_window->state().focused);
    EXPECT_FALSE(popup->state().visible);
    EXPECT_FALSE(capture->state().visible);
    EXPECT_THAT(f.take_events(), ElementsAre("presentation-dnd-changed false"));
    EXPECT_FALSE(f.tray->item("presentation_dnd").checked);
    EXPECT_EQ(f.tray->item("primary_window_action").text, "Collapse to Capsule");
}

// With the flag unreadable the click cannot tell which way to switch, and it settles on off: the
// window is shown and the event says false.
TEST(TrayMenuTest, DoNotDisturbItemWithItsStatePoisonedTurnsItOff) {
    ShellFixture f;
    ASSERT_TRUE(f.build_tray());
    // Hidden beforehand, so that the window being visible afterwards is the work of the click.
    ASSERT_TRUE(f.main_window->hide());
    f.state.presentation_dnd.poison();
    f.tray->click("presentation_dnd");
    EXPECT_TRUE(f.main_window->state().visible);
    EXPECT_THAT(f.take_events(), ElementsAre("presentation-dnd-changed false"));
}

TEST(TrayMenuTest, QuickCaptureItemOpensAndClosesTheCaptureWindow) {
    ShellFixture f;
    ASSERT_TRUE(f.build_tray());
    f.tray->click("quick_capture");
    // The test opens no capture window itself, so finding one here shows that the click created
    // it.
    auto capture = f.desktop.fake_window("quick-capture");
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->state().visible);
    EXPECT_EQ(capture->state().definition.url, "index.html?view=quick-capture");
    EXPECT_EQ(capture->state().title, "青屿待办 · 快速记录");
    EXPECT_EQ(capture->state().size, (LogicalSize{520, 180}));
    EXPECT_THAT(f.take_events(), ElementsAre("quick-capture-opened null"));

    // The second click finds the window visible and hides it. The same window object is checked
    // again, now with its visible state off.
    f.tray->click("quick_capture");
    EXPECT_FALSE(capture->state().visible);
    EXPECT_THAT(f.take_events(), IsEmpty()) << "hiding announces nothing";
}

TEST(TrayMenuTest, UnknownItemsAndOtherIconEventsAreIgnored) {
    ShellFixture f;
    ASSERT_TRUE(f.build_tray());
    // With the main window hidden, an event wrongly taken for a click on the icon would show by
    // bringing it back.
    ASSERT_TRUE(f.main_window->hide());
    f.tray->click("settings");
    f.tray->icon_event(TrayIconEvent::other);
    EXPECT_FALSE(f.main_window->state().visible);
    EXPECT_THAT(f.windows.log, IsEmpty());
    EXPECT_THAT(f.take_events(), IsEmpty());
}

TEST(TrayIconTest, LeftClickBringsTheMainWindowBack) {
    // Hidden: the panel is applied and shown.
    {
        ShellFixture f;
        f.save([](Settings& s) { s.window_mode = "capsule"; });
        ASSERT_TRUE(f.build_tray());
        ASSERT_TRUE(f.main_window->hide());
        // The handler acts when the button is released. The hidden capsule comes back as the
        // panel, and that shape is stored.
        f.tray->icon_event(TrayIconEvent::left_click_up);
        EXPECT_EQ(f.settings().window_mode, "panel");
        EXPECT_TRUE(f.main_window->state().visible);
        EXPECT_TRUE(f.main_window->state().focused);
    }
    // A visible capsule only comes to the front; do-not-disturb is left.
    {
        ShellFixture f;
        f.save([](Settings& s) { s.window_mode = "capsule"; });
        ASSERT_TRUE(f.build_tray());
        **f.state.presentation_dnd.lock() = true;
        // The flag was set directly in the state, so unlike a click on the do-not-disturb item it
        // left the window visible. That is why this click keeps the capsule.
        f.tray->icon_event(TrayIconEvent::left_click_up);
        EXPECT_EQ(f.settings().window_mode, "capsule");
        EXPECT_THAT(f.windows.log, ElementsAre("show_main_window take focus")) << "shown as it was";
        EXPECT_TRUE(f.main_window->state().focused);
        // There is no window-mode-changed event, since the shape was kept, and leaving
        // do-not-disturb is the only thing announced.
        EXPECT_THAT(f.take_events(), ElementsAre("presentation-dnd-changed false"));
        EXPECT_FALSE(f.tray->item("presentation_dnd").checked);
    }
}

}  // namespace
}  // namespace orvane
