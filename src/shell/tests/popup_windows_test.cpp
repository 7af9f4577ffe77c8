// The quick-capture and reminder card windows on the in-memory shell: placement tables, the
// preview beside the capsule, showing and hiding, focus-loss hide, and a dragged card's place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "shell/quick_capture_window.h"
#include "shell/reminder_popup_window.h"
#include "shell/tests/shell_fixture.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks where the reminder card and the quick-capture window are placed, when they show and hide,
// and which drags are stored. The placement tests call the position functions directly with
// settings and this work area. The window tests act on a fake desktop, fire window events by hand
// and read back the window, the settings and the events. The card's current payload is state
// shared between the show, hide and store functions, and it decides whether a drag counts.
constexpr WorkArea kArea{0, 0, 1920, 1040};

// Starts from the defaults and needs no store, so a case names just the keys it is about.
Settings with(const std::function<void(Settings&)>& change) {
    Settings settings = settings_default();
    change(settings);
    return settings;
}

// The card is 348 × 54. A named corner fixes its place, while a custom place needs both
// coordinates and is held inside the work area.
TEST(ReminderPopupPlace, CornersAndTheCustomPlace) {
    struct Case {
        std::string position;
        std::optional<std::int32_t> x, y;
        LogicalPosition expected;
    };
    // Right: 1920 - 348 - 20 = 1552. Centre: (1920 - 348) / 2 = 786. Bottom: 1040 - 54 - 24 = 962.
    // The custom place at 5000 is held to 1920 - 348 - 12 = 1560, and -50 to 36.
    const std::vector<Case> cases = {
        {"top-right", {}, {}, {1552, 48}},
        {"top-left", {}, {}, {20, 48}},
        {"top-center", {}, {}, {786, 48}},
        {"bottom-left", {}, {}, {20, 962}},
        {"bottom-right", {}, {}, {1552, 962}},
        {"custom", 100, 200, {100, 200}},
        // A custom place with a coordinate missing, or any other text, is the top-right corner.
        {"custom", 100, {}, {1552, 48}},
        {"middle", {}, {}, {1552, 48}},
        // Always kept inside the work area.
        {"custom", 5000, -50, {1560, 36}},
    };
    for (const Case& c : cases) {
        const Settings settings = with([&](Settings& s) {
            s.reminder_position = c.position;
            s.reminder_x = c.x;
            s.reminder_y = c.y;
        });
        EXPECT_EQ(reminder_popup_position(settings, kArea), c.expected) << c.position;
    }
    // The work area's own origin counts.
    EXPECT_EQ(reminder_popup_position(settings_default(), WorkArea{100, 30, 1280, 800}),
              (LogicalPosition{1012, 78}));
}

// The saved capsule place is clamped first, then the card is centred on that capsule, and last a
// dock edge overrides one coordinate. An unknown edge counts as none.
TEST(ReminderPopupPlace, PreviewStandsBesideTheCapsule) {
    struct Case {
        std::string capsule_size, edge;
        std::optional<std::int32_t> x, y;
        LogicalPosition expected;
        std::string payload_edge;
    };
    // First row: 1616 + 140 - 174 = 1582 is held to 1560, and 48 + 17 - 27 = 38. In the row saved
    // at y = 2000 the capsule is held to 998, so the card's 998 + 17 - 27 = 988 is held to 1040 -
    // 54 - 12 = 974.
    const std::vector<Case> cases = {
        // No saved place: a standard capsule at (1616, 48), the card centred on it and held in.
        {"standard", "none", {}, {}, {1560, 38}, "none"},
        // A compact capsule saved at (2, 500) is held to (12, 500).
        {"compact", "left", 2, 500, {2, 488}, "left"},
        {"compact", "right", 1680, 500, {1570, 488}, "right"},
        {"large", "top", 800, 0, {796, 28}, "top"},
        {"standard", "top", 1900, 0, {1560, 28}, "top"},
        {"standard", "left", 12, 2000, {2, 974}, "left"},
        {"standard", "sideways", 600, 400, {566, 390}, "none"},
    };
    for (const Case& c : cases) {
        const Settings settings = with([&](Settings& s) {
            s.capsule_size = c.capsule_size;
            s.capsule_dock_edge = c.edge;
            s.capsule_x = c.x;
            s.capsule_y = c.y;
        });
        const PreviewPlace place = reminder_preview_place(settings, kArea);
        EXPECT_EQ(place.position, c.expected) << c.capsule_size << " " << c.edge;
        EXPECT_EQ(place.dock_edge, c.payload_edge);
    }
}

// The popup gets callbacks for events and the store, and works on the fixture's own state. The
// base class is built first, so desktop, state and db exist when the popup member is made.
struct PopupFixture : ShellFixture {
    ReminderPopup popup{desktop,
                        [this](std::string_view event, std::string payload) {
                            desktop.emit_text(event, std::move(payload));
                        },
                        state.reminder_popup, [this] { return db; }};

    // The edge "stale" is put in on purpose: showing the card must replace or clear it, never pass
    // it on.
    ReminderPopupPayload payload(bool preview) {
        return ReminderPopupPayload{
            "task",  "alert-1",           "Write report", "Due soon", std::string("task-1"),
            preview, std::string("stale")};
    }
    std::shared_ptr<FakeWindow> card() { return desktop.fake_window(kReminderPopupLabel); }
    // Returns a copy made under the lock, which is empty when no card is shown.
    std::optional<ReminderPopupPayload> shown() { return **state.reminder_popup.lock(); }
    // A drag that leaves the card at (x, y), as the window system reports it.
    void drag_to(double x, double y) {
        ASSERT_TRUE(card()->set_position({x, y}));
        // The place is stored while this event is handled, so a test can read the settings
        // straight after it without running a timer.
        card()->fire({WindowEventKind::Moved, {x, y}, {}});
    }
};

// A real reminder takes input and can be focused, unlike the preview. Its payload goes out twice
// with the same content.
TEST(ReminderPopupWindow, CardIsShownAtItsCornerAndAnnouncedTwice) {
    PopupFixture f;
    f.save([](Settings& s) { s.reminder_position = "bottom-right"; });
    ASSERT_TRUE(show_reminder_popup_window(f.popup, f.settings(), f.payload(false)));
    const FakeWindowState card = f.card()->state();
    EXPECT_EQ(card.definition.url, "index.html?view=reminder-popup");
    EXPECT_EQ(card.definition.title, "青屿待办 · 提醒");
    EXPECT_TRUE(card.visible);
    EXPECT_TRUE(card.always_on_top);
    EXPECT_TRUE(card.focusable);
    EXPECT_FALSE(card.ignore_cursor_events);
    EXPECT_EQ(card.size, kReminderPopupSize);
    EXPECT_EQ(card.position, (LogicalPosition{1552, 962}));
    ReminderPopupPayload expected = f.payload(false);
    // The dock edge is for previews alone, so a real reminder's payload leaves without one.
    expected.dock_edge.reset();
    EXPECT_EQ(f.shown(), expected);
    const std::string data = "reminder-popup-data " + reminder_popup_payload_to_json(expected);
    EXPECT_THAT(f.take_events(), ElementsAre(data, data));

    hide_reminder_popup(f.desktop, f.state.reminder_popup);
    EXPECT_FALSE(f.card()->state().visible);
    // Hiding clears the payload too, which later marks the card's moves as not the user's.
    EXPECT_EQ(f.shown(), std::nullopt);
}

// A preview shows what a reminder would look like beside the capsule, so it must neither take
// input nor change the stored reminder place.
TEST(ReminderPopupWindow, PreviewIsClickThroughAndNeverTakesTheFocus) {
    PopupFixture f;
    f.save([](Settings& s) {
        s.capsule_dock_edge = "left";
        s.capsule_size = "compact";
        s.capsule_x = 2;
        s.capsule_y = 500;
    });
    ASSERT_TRUE(show_reminder_popup_window(f.popup, f.settings(), f.payload(true)));
    const FakeWindowState card = f.card()->state();
    EXPECT_TRUE(card.visible);
    EXPECT_FALSE(card.focusable);
    EXPECT_FALSE(card.focused);
    EXPECT_TRUE(card.ignore_cursor_events);
    EXPECT_TRUE(card.skip_taskbar);
    // The edge gives x = 2. The compact capsule is 30 px high, so its centre at 515 less half the
    // card is 515 - 27 = 488.
    EXPECT_EQ(card.position, (LogicalPosition{2, 488}));
    EXPECT_EQ(f.shown()->dock_edge, "left");

    // A preview is never saved as a place, whatever is dragged.
    f.take_events();
    f.drag_to(900, 600);
    EXPECT_EQ(f.settings().reminder_position, "top-right");
    EXPECT_THAT(f.take_events(), IsEmpty());
    // Storing the place explicitly is no error for a preview; it answers the settings unchanged.
    auto stored = store_reminder_popup_position(f.popup, f.store());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->reminder_position, "top-right");
}

// The window system may report a slightly different place than the one asked for, so a small
// offset from a named corner is not taken as a drag.
TEST(ReminderPopupWindow, DraggedCardKeepsItsCornerUntilItReallyMoved) {
    PopupFixture f;
    // The card's window is made by the first show, so storing a place before that has nothing to
    // read.
    EXPECT_EQ(store_reminder_popup_position(f.popup, f.store()).error(),
              "reminder-popup window not found");
    ASSERT_TRUE(show_reminder_popup_window(f.popup, f.settings(), f.payload(false)));
    f.take_events();

    f.drag_to(1552 - 3, 48 + 2);  // within 4 px: still the corner
    EXPECT_EQ(f.settings().reminder_position, "top-right");
    EXPECT_THAT(f.take_events(), IsEmpty());

    // 5 px off the corner is past the tolerance: the position becomes custom and 1552 - 5 = 1547
    // is stored.
    f.drag_to(1552 - 5, 48);
    Settings moved = f.settings();
    EXPECT_EQ(moved.reminder_position, "custom");
    EXPECT_EQ(moved.reminder_x, 1547);
    EXPECT_EQ(moved.reminder_y, 48);
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated " + settings_to_json(moved)));

    // Once custom, every drag is stored, however small.
    f.drag_to(1548, 49);
    // This place is just 4 px and 1 px off the old corner, yet it is stored because the tolerance
    // applies to named corners alone.
    EXPECT_EQ(f.settings().reminder_x, 1548);
    EXPECT_EQ(f.settings().reminder_y, 49);

    // A hidden card's moves are not the user's.
    hide_reminder_popup(f.desktop, f.state.reminder_popup);
    f.drag_to(300, 300);
    // Still the last visible drag's x; without the check for a shown card, 300 would be stored.
    EXPECT_EQ(f.settings().reminder_x, 1548);
}

// The stored place is in logical pixels, so the scale factor has to be taken out before rounding.
TEST(ReminderPopupWindow, DraggedPlaceIsReadInLogicalPixels) {
    PopupFixture f;
    Monitor hidpi;
    hidpi.bounds = {0, 0, 3840, 2160};
    // At a scale of 2 this is 1920 × 1040 logical pixels, the same area as in the other tests.
    hidpi.work_area = {0, 0, 3840, 2080};
    hidpi.scale_factor = 2;
    f.desktop.set_monitors(hidpi);
    ASSERT_TRUE(show_reminder_popup_window(f.popup, f.settings(), f.payload(false)));
    ASSERT_TRUE(f.card()->set_position({400.75, 300.25}));  // physical (801.5, 600.5)
    auto stored = store_reminder_popup_position(f.popup, f.store());
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(stored->reminder_position, "custom");
    EXPECT_EQ(stored->reminder_x, 401);  // 400.75 rounded
    EXPECT_EQ(stored->reminder_y, 300);
}

TEST(ReminderPopupWindow, VisibleCardFollowsNewSettings) {
    PopupFixture f;
    reposition_reminder_popup(f.popup, f.settings());  // no window: nothing
    ASSERT_TRUE(show_reminder_popup_window(f.popup, f.settings(), f.payload(false)));
    // The new settings are passed in directly and are not written to the store.
    reposition_reminder_popup(f.popup,
                              with([](Settings& s) { s.reminder_position = "bottom-left"; }));
    EXPECT_EQ(f.card()->state().position, (LogicalPosition{20, 962}));
    ASSERT_TRUE(f.card()->hide());
    reposition_reminder_popup(f.popup, with([](Settings& s) { s.reminder_position = "top-left"; }));
    // The hidden card stays where it was. The next show works out its place from the settings
    // anyway.
    EXPECT_EQ(f.card()->state().position, (LogicalPosition{20, 962}));
}

// One call both opens and closes. Each opening sets size and place again, so nothing is left over
// from an earlier use.
TEST(QuickCaptureWindow, OpensCentredAtAFifthAndTogglesClosed) {
    ShellFixture f;
    f.take_events();
    ASSERT_TRUE(toggle_quick_capture_window(f.desktop, f.desktop));
    auto window = f.desktop.fake_window(kQuickCaptureLabel);
    ASSERT_NE(window, nullptr);
    FakeWindowState state = window->state();
    EXPECT_EQ(state.definition.url, "index.html?view=quick-capture");
    // Made hidden and shown once it is placed, so it does not appear first at a wrong spot.
    EXPECT_FALSE(state.definition.visible);
    EXPECT_FALSE(state.resizable);
    EXPECT_TRUE(state.always_on_top);
    EXPECT_TRUE(state.skip_taskbar);
    EXPECT_TRUE(state.visible);
    EXPECT_TRUE(state.focused);
    EXPECT_EQ(state.size, kQuickCaptureSize);
    // A fifth of the height is 1040 / 5 = 208, and at 520 px wide the centred x is (1920 - 520) /
    // 2 = 700.
    EXPECT_EQ(state.position, (LogicalPosition{700, 208}));
    EXPECT_THAT(f.take_events(), ElementsAre("quick-capture-opened null"));

    // The page's time picker grows it; the next opening is collapsed and centred again.
    resize_quick_capture(f.desktop, true);
    EXPECT_EQ(window->state().size, kQuickCaptureExpandedSize);
    ASSERT_TRUE(window->set_position({10, 10}));  // the user dragged it
    ASSERT_TRUE(toggle_quick_capture_window(f.desktop, f.desktop));
    EXPECT_FALSE(window->state().visible);
    // Closing sends nothing; the page hears of openings alone.
    EXPECT_THAT(f.take_events(), IsEmpty());
    ASSERT_TRUE(toggle_quick_capture_window(f.desktop, f.desktop));
    // Both the expanded size and the dragged place are undone by the new opening.
    EXPECT_EQ(window->state().size, kQuickCaptureSize);
    EXPECT_EQ(window->state().position, (LogicalPosition{700, 208}));
    EXPECT_THAT(f.take_events(), ElementsAre("quick-capture-opened null"));
}

// The window hides when it loses focus, which also happens when its own shortcut is pressed. The
// toggle therefore has to tell a press that caused the loss from a later one.
TEST(QuickCaptureWindow, LosingTheFocusHidesIt) {
    ShellFixture f;
    ASSERT_TRUE(toggle_quick_capture_window(f.desktop, f.desktop));
    auto window = f.desktop.fake_window(kQuickCaptureLabel);
    window->fire({WindowEventKind::Focused, {}, {}});
    EXPECT_TRUE(window->state().visible);
    window->fire({WindowEventKind::Unfocused, {}, {}});
    EXPECT_FALSE(window->state().visible);
    // The shortcut's own key grab took the focus: the press right behind it is the one that
    // closes the window, so it stays closed; the next press opens it.
    ASSERT_TRUE(toggle_quick_capture_window(f.desktop, f.desktop));
    // Without this rule the press meant to close the window would find it hidden and open it
    // again.
    EXPECT_FALSE(window->state().visible);
    // The focus loss excuses one press, so this one opens the window although almost no time has
    // passed.
    ASSERT_TRUE(toggle_quick_capture_window(f.desktop, f.desktop));
    EXPECT_TRUE(window->state().visible);

    // A focus loss long before the press is not that press.
    window->fire({WindowEventKind::Unfocused, {}, {}});
    // A real wait, since the toggle is given no clock that the test could move. It has to outlast
    // the time in which a focus loss is tied to a press.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    ASSERT_TRUE(toggle_quick_capture_window(f.desktop, f.desktop));
    EXPECT_TRUE(window->state().visible);

    // Failed window operations never fail the toggle.
    ASSERT_TRUE(window->hide());
    window->fail_operation("set_position", "gone wrong");
    // When the window cannot tell whether it is visible, the toggle treats it as hidden and opens
    // it. The failed move costs the placement, not the opening.
    window->fail_operation("is_visible", "gone wrong");
    EXPECT_TRUE(toggle_quick_capture_window(f.desktop, f.desktop));
    EXPECT_TRUE(window->state().visible);
}

}  // namespace
}  // namespace orvane
