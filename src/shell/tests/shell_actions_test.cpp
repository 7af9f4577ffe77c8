// Presentation do-not-disturb, the orderly quit (command and tray item) and the actions of the
// three global shortcuts, on the in-memory desktop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/tests/ops_support_test.h"
#include "shell/presentation.h"
#include "shell/quit.h"
#include "shell/shell_context.h"
#include "shell/shortcut_actions.h"
#include "shell/tests/shell_fixture.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// In each pair the first number is the modifiers and the second the key. All three share the
// modifiers 8, so a press of {4, 0x6d} has the key of kAltM and still must not match it.
constexpr RegisteredShortcut kAltSpace{8, 0x20};
constexpr RegisteredShortcut kAltL{8, 0x6c};
constexpr RegisteredShortcut kAltM{8, 0x6d};

// Puts the slots straight into the shared state, with no registration at the desktop. The place in
// the list decides the action: the first toggles quick capture, the second click-through, the
// third the window mode.
void register_defaults(ShellFixture& f) {
    **f.state.shortcuts.lock() = ShortcutSlots{kAltSpace, kAltL, kAltM};
}

// Calls the handler directly on the test's thread. The fixture's spawn runs work inline, so what a
// press sets off through it is done when this returns.
void press(ShellFixture& f, RegisteredShortcut shortcut) {
    global_shortcut_handler(*f.context, shortcut, ShortcutKeyState::pressed);
}

// The timer starts at the fixture clock's present time, so advancing the clock afterwards is what
// gives the task its seconds. The store's lock is given up on return, before the code under test
// needs it.
std::string start_timer(ShellFixture& f, const std::string& title) {
    auto store = f.db->lock().value();
    Task task = ops_test::make_task(*store, title);
    EXPECT_TRUE(store->toggle_focus(task.id));
    return task.id;
}

// Reads the task afresh from the store on every call, so a check made after quitting sees what was
// written and not an earlier copy.
Task task(ShellFixture& f, const std::string& id) {
    return ops_test::read(*f.db->lock().value(), id);
}

TEST(PresentationDndTest, OnHidesEveryWindowOffBringsBackOnlyTheMainOne) {
    ShellFixture f;
    ASSERT_TRUE(f.build_tray());
    // The extra windows start visible; otherwise the checks that they are hidden would hold
    // without anything having been done.
    auto popup = f.open_window("reminder-popup");
    auto capture = f.open_window("quick-capture");
    auto preview = f.open_window("capsule-preview");
    **f.state.capsule_preview.lock() = CapsulePreviewPayload{};

    set_presentation_dnd(*f.context, true);
    EXPECT_TRUE(**f.state.presentation_dnd.lock());
    // The log names three windows only. The main window is hidden without a logged call, so its
    // own state is checked in the loop below.
    EXPECT_THAT(f.windows.log,
                ElementsAre("hide_reminder_popup", "hide_quick_capture", "hide_capsule_preview"));
    for (const auto& window : {popup, capture, preview, f.main_window}) {
        EXPECT_FALSE(window->state().visible) << window->label();
    }
    // The payload stored above has to go with its window. The outer value is the lock, the inner
    // one the optional payload.
    EXPECT_FALSE(f.state.capsule_preview.lock().value()->has_value());
    // Taking the events also clears them, so the check after switching off sees that change alone.
    EXPECT_THAT(f.take_events(), ElementsAre("presentation-dnd-changed true"));
    EXPECT_TRUE(f.tray->item("presentation_dnd").checked);
    EXPECT_EQ(f.tray->item("primary_window_action").text, "打开青屿待办主面板");

    // Leaves only what switching off asks for in the log checked below.
    f.windows.log.clear();
    set_presentation_dnd(*f.context, false);
    EXPECT_FALSE(**f.state.presentation_dnd.lock());
    EXPECT_TRUE(f.main_window->state().visible);
    EXPECT_FALSE(f.main_window->state().focused) << "shown without taking the focus";
    EXPECT_FALSE(popup->state().visible);
    EXPECT_FALSE(capture->state().visible);
    EXPECT_FALSE(preview->state().visible);
    EXPECT_THAT(f.windows.log, ElementsAre("show_main_window")) << "the mode stays as it was";
    EXPECT_THAT(f.take_events(), ElementsAre("presentation-dnd-changed false"));
    EXPECT_FALSE(f.tray->item("presentation_dnd").checked);
    // The primary item depends on whether the main window is showing: it offered to open it while
    // hidden, and offers to collapse it now that the panel is back.
    EXPECT_EQ(f.tray->item("primary_window_action").text, "收起为时间胶囊");
}

TEST(PresentationDndTest, WhereTheWindowManagerPutsTheReturningWindowIsNotTheUsersPlace) {
    // Switched off from the page or from the tray's item, the main window is mapped again; a
    // window manager may place it as a new window (openbox centres it) and report that move.
    for (const bool from_tray : {false, true}) {
        SCOPED_TRACE(from_tray ? "tray item" : "page");
        ShellFixture f;
        ASSERT_TRUE(f.build_tray());
        // The fixture leaves these handlers out; without them a Moved event would never reach the
        // settings and the first half of the test would prove nothing.
        f.windows.install_main_window_events([&f] { return f.db; }, {});
        // The same place the fixture gives the window, and different from both later moves, so any
        // save shows up in the numbers.
        f.save([](Settings& s) { s.panel_x = 800, s.panel_y = 300; });
        // The tray item flips the flag and ignores the argument, so both ways agree only when the
        // calls alternate, beginning with on.
        auto switch_dnd = [&](bool on) {
            if (from_tray) {
                f.tray->click("presentation_dnd");
            } else {
                set_presentation_dnd(*f.context, on);
            }
        };
        switch_dnd(true);
        switch_dnd(false);
        // Plays the window manager: the position changes and the event is fired by hand, 70 to the
        // left and 84 up from the saved place.
        ASSERT_TRUE(f.main_window->set_position({730, 216}));
        f.main_window->fire({WindowEventKind::Moved, {730, 216}, {}});
        // Runs the work that was put off, so a save that was merely waiting would have happened
        // before the check.
        f.desktop.run_delayed();
        EXPECT_EQ(f.settings().panel_x, 800);
        EXPECT_EQ(f.settings().panel_y, 300);

        // A drag by the user afterwards is saved as ever.
        f.clock->advance(1s);
        ASSERT_TRUE(f.main_window->set_position({500, 200}));
        f.main_window->fire({WindowEventKind::Moved, {500, 200}, {}});
        f.desktop.run_delayed();
        EXPECT_EQ(f.settings().panel_x, 500);
        EXPECT_EQ(f.settings().panel_y, 200);
    }
}

TEST(PresentationDndTest, RepeatsAreNotCompared) {
    ShellFixture f;
    // Each call announces its value even when the flag already has it: four calls give four
    // events, though the flag changes only twice.
    set_presentation_dnd(*f.context, true);
    set_presentation_dnd(*f.context, true);
    set_presentation_dnd(*f.context, false);
    set_presentation_dnd(*f.context, false);
    EXPECT_THAT(f.take_events(),
                ElementsAre("presentation-dnd-changed true", "presentation-dnd-changed true",
                            "presentation-dnd-changed false", "presentation-dnd-changed false"));
    EXPECT_TRUE(f.main_window->state().visible);
}

TEST(PresentationDndTest, APoisonedStateStillHidesAndAnnounces) {
    ShellFixture f;
    // The flag can no longer be locked. Hiding the window and sending the event must work from the
    // argument alone.
    f.state.presentation_dnd.poison();
    set_presentation_dnd(*f.context, true);
    EXPECT_FALSE(f.main_window->state().visible);
    EXPECT_THAT(f.take_events(), ElementsAre("presentation-dnd-changed true"));
}

TEST(QuitTest, SavesTheGeometryPausesEveryTimerOnceAndExitsWithZero) {
    ShellFixture f;
    // A mode other than the default shows that the one handed to the geometry save is read from
    // the settings.
    f.save([](Settings& s) { s.window_mode = "capsule"; });
    // Both timers run side by side from the same moment, so each of them gains the full 90
    // seconds.
    const std::string a = start_timer(f, "write");
    const std::string b = start_timer(f, "review");
    f.clock->advance(90s);

    quit_app(*f.context);
    EXPECT_EQ(f.desktop.quit_code(), 0);
    EXPECT_THAT(f.windows.log, ElementsAre("save_main_window_geometry capsule"));
    for (const auto& id : {a, b}) {
        EXPECT_EQ(task(f, id).actual_sec, 90);
        EXPECT_FALSE(task(f, id).focus_started_at.has_value());
        EXPECT_TRUE(task(f, id).is_focused) << "paused, still in focus for the next start";
    }
    // The log adds up both tasks under the day: 90 + 90 = 180.
    EXPECT_EQ(ops_test::focus_logs(*f.db->lock().value()), (ops_test::Logs{{"2025-03-10", 180}}));
    EXPECT_THAT(f.take_events(), ElementsAre(::testing::StartsWith("settings-updated ")))
        << "quitting announces only the saved window place";

    // A second quit before the loop has ended books nothing more.
    f.clock->advance(60s);
    // The first quit cleared the start times, so the 60 seconds since then belong to no running
    // timer: the task stays at 90, not 150.
    quit_app(*f.context);
    EXPECT_EQ(task(f, a).actual_sec, 90);
    EXPECT_EQ(ops_test::focus_logs(*f.db->lock().value()), (ops_test::Logs{{"2025-03-10", 180}}));
}

TEST(QuitTest, TheTrayItemQuitsTheSameWay) {
    ShellFixture f;
    ASSERT_TRUE(f.build_tray());
    const std::string a = start_timer(f, "write");
    f.clock->advance(30s);
    // Goes through the tray's click handler and never calls quit_app here, so the item's wiring is
    // tested too.
    f.tray->click("quit");
    EXPECT_EQ(f.desktop.quit_code(), 0);
    EXPECT_EQ(task(f, a).actual_sec, 30);
    EXPECT_THAT(f.windows.log, ElementsAre("save_main_window_geometry panel"));
}

TEST(QuitTest, WithoutWindowOrSettingsTheTimersArePausedAllTheSame) {
    // No main window: no geometry to save.
    {
        ShellFixture f;
        const std::string a = start_timer(f, "write");
        f.clock->advance(5s);
        // The timer was started before the window went, so pausing it cannot depend on the
        // geometry step.
        ASSERT_TRUE(f.main_window->close());
        quit_app(*f.context);
        EXPECT_THAT(f.windows.log, IsEmpty());
        EXPECT_EQ(task(f, a).actual_sec, 5);
        EXPECT_EQ(f.desktop.quit_code(), 0);
    }
    // Settings that cannot be read: no geometry either.
    {
        ShellFixture f;
        const std::string a = start_timer(f, "write");
        f.clock->advance(5s);
        // Only the settings table goes. Reading the mode fails, while the tasks can still be read
        // and their 5 seconds booked.
        ops_test::exec(*f.db->lock().value(), "DROP TABLE settings");
        quit_app(*f.context);
        EXPECT_THAT(f.windows.log, IsEmpty());
        EXPECT_EQ(task(f, a).actual_sec, 5);
        EXPECT_EQ(f.desktop.quit_code(), 0);
    }
}

TEST(QuitTest, APoisonedOrMissingStoreStillExits) {
    {
        ShellFixture f;
        // Neither the settings nor the timers can be reached now, yet the exit code must still be
        // set.
        f.db->poison();
        quit_app(*f.context);
        EXPECT_EQ(f.desktop.quit_code(), 0);
        EXPECT_THAT(f.windows.log, IsEmpty());
    }
    {
        ShellFixture f;
        f.db = nullptr;  // before the set-up step
        // The context asks for the store through a function that reads f.db at the time of the
        // call, so it gets the null set just above.
        quit_app(*f.context);
        EXPECT_EQ(f.desktop.quit_code(), 0);
    }
}

TEST(ShortcutTest, ReleasesAndUnknownShortcutsDoNothing) {
    ShellFixture f;
    register_defaults(f);
    // Both shortcuts are registered, so it is the released state alone that keeps them from
    // acting.
    global_shortcut_handler(*f.context, kAltM, ShortcutKeyState::released);
    global_shortcut_handler(*f.context, kAltL, ShortcutKeyState::released);
    press(f, RegisteredShortcut{8, 0x71});
    press(f, RegisteredShortcut{4, 0x6d});  // same key, other modifiers
    EXPECT_THAT(f.windows.log, IsEmpty());
    EXPECT_THAT(f.take_events(), IsEmpty());

    // An empty slot matches nothing, and a poisoned store of slots acts on nothing.
    **f.state.shortcuts.lock() = ShortcutSlots{std::nullopt, kAltL, std::nullopt};
    press(f, kAltM);
    f.state.shortcuts.poison();
    // This shortcut does have a slot; it does nothing because the slots cannot be locked.
    press(f, kAltL);
    EXPECT_THAT(f.windows.log, IsEmpty());
}

TEST(ShortcutTest, ClickThroughFlipsOnEachPress) {
    ShellFixture f;
    register_defaults(f);
    press(f, kAltL);
    // The shared flag and the window's own property have to change together, so both are checked
    // after each press.
    EXPECT_TRUE(**f.state.click_through.lock());
    EXPECT_TRUE(f.main_window->state().ignore_cursor_events);
    press(f, kAltL);
    EXPECT_FALSE(**f.state.click_through.lock());
    EXPECT_FALSE(f.main_window->state().ignore_cursor_events);
    EXPECT_THAT(f.take_events(),
                ElementsAre("click-through-changed true", "click-through-changed false"));
}

TEST(ShortcutTest, ToggleModeSwitchesPanelAndCapsuleAndRefreshesTheTray) {
    struct Case {
        const char* stored;
        const char* next;
    };
    // Only a stored capsule leads to the panel. Any other value, such as floating, goes to the
    // capsule.
    const Case cases[] = {{"panel", "capsule"}, {"capsule", "panel"}, {"floating", "capsule"}};
    for (const Case& c : cases) {
        ShellFixture f;
        f.save([&](Settings& s) {
            s.window_mode = c.stored;
            s.language = "en";
        });
        // The tray is built from the settings at this moment, so the language has to be saved
        // first for the English labels.
        ASSERT_TRUE(f.build_tray());
        register_defaults(f);
        press(f, kAltM);
        EXPECT_EQ(f.settings().window_mode, c.next) << c.stored;
        // The payload is JSON, so the mode arrives with its quotes: window-mode-changed "capsule".
        EXPECT_THAT(f.take_events(),
                    ElementsAre(std::string("window-mode-changed \"") + c.next + "\""));
        EXPECT_EQ(f.tray->item("primary_window_action").text,
                  std::string(c.next) == "capsule" ? "Expand Panel" : "Collapse to Capsule");
    }
}

TEST(ShortcutTest, ToggleModeLeavesDoNotDisturbForThePanel) {
    ShellFixture f;
    ASSERT_TRUE(f.build_tray());
    register_defaults(f);
    set_presentation_dnd(*f.context, true);
    f.take_events();
    press(f, kAltM);
    EXPECT_FALSE(**f.state.presentation_dnd.lock());
    // The stored mode was panel already, and a plain toggle would have given capsule. Leaving
    // do-not-disturb overrides the toggle.
    EXPECT_EQ(f.settings().window_mode, "panel");
    EXPECT_TRUE(f.main_window->state().visible);
    // The order matters: do-not-disturb ends before the mode is announced.
    EXPECT_THAT(f.take_events(),
                ElementsAre("presentation-dnd-changed false", "window-mode-changed \"panel\""));
    EXPECT_FALSE(f.tray->item("presentation_dnd").checked);
}

TEST(ShortcutTest, ToggleModeWithUnreadableSettingsOnlyLeavesDoNotDisturb) {
    ShellFixture f;
    ASSERT_TRUE(f.build_tray());
    register_defaults(f);
    set_presentation_dnd(*f.context, true);
    f.take_events();
    // Taken while do-not-disturb is on, to compare with the text after the press.
    const std::string primary_before = f.tray->item("primary_window_action").text;
    ops_test::exec(*f.db->lock().value(), "DROP TABLE settings");
    press(f, kAltM);
    EXPECT_FALSE(**f.state.presentation_dnd.lock());
    EXPECT_THAT(f.take_events(), ElementsAre("presentation-dnd-changed false"));
    // These three entries come from switching do-not-disturb on; the press itself adds none.
    EXPECT_THAT(f.windows.log,
                ElementsAre("hide_reminder_popup", "hide_quick_capture", "hide_capsule_preview"))
        << "no mode applied";
    EXPECT_EQ(f.tray->item("primary_window_action").text, primary_before) << "tray untouched";
    // The check mark keeps its earlier state because this path ends before the tray is refreshed.
    EXPECT_TRUE(f.tray->item("presentation_dnd").checked);
}

TEST(ShortcutTest, QuickCaptureTogglesItsWindowAlsoUnderDoNotDisturb) {
    ShellFixture f;
    register_defaults(f);
    set_presentation_dnd(*f.context, true);
    f.take_events();
    press(f, kAltSpace);
    // Looked up only after the press, because the fixture opens no such window itself.
    auto capture = f.desktop.fake_window("quick-capture");
    ASSERT_TRUE(capture);
    EXPECT_TRUE(capture->state().visible);
    EXPECT_THAT(f.take_events(), ElementsAre("quick-capture-opened null"));
    // The second press hides the same window and does not open another, so the pointer from above
    // still shows the result.
    press(f, kAltSpace);
    EXPECT_FALSE(capture->state().visible);
    EXPECT_TRUE(**f.state.presentation_dnd.lock()) << "do-not-disturb stays on";
}

TEST(ShortcutDeathTest, NoThreadForQuickCaptureEndsTheApplication) {
    // The threadsafe style starts the test program anew for the child and runs this test from its
    // beginning, so the child has a fixture of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShellFixture f;
    register_defaults(f);
    // Replaces the fixture's inline spawn with one that reports that no thread could be started.
    f.context->spawn = [](std::function<void()>) { return false; };
    // The child ends without running destructors: it clears its store folder itself first.
    EXPECT_EXIT(
        {
            std::filesystem::remove_all(f.dir.path());
            press(f, kAltSpace);
        },
        ::testing::ExitedWithCode(101), "failed to spawn thread");
}

}  // namespace
}  // namespace orvane
