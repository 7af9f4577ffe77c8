// The main window's shapes, geometry saving, capsule layout, collapse, peek, click-through and
// the capsule preview on the in-memory shell, on a 1920 × 1040 work area.
#include "shell/main_window_features.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/main_window.h"
#include "db/tests/store_fixture.h"
#include "platform/fake_desktop.h"
#include "shell/capsule_geometry.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Drives the main window's features against a fake desktop and a test store, and checks the
// window, the settings record and the events they leave. The fixture builds store, clock, shell,
// shared side state and features in that order, then creates the window. A test seeds settings
// with save, enters a shape with mode, moves the fake window as a user would, and compares rect,
// settings and take_events. The side state is the same object the features use, so a test can also
// write to it to set up a situation. Each fixture is a fresh start, which is why some tests make
// two.
struct Features {
    // The window must exist before a test calls mode. This runs after all the members below are
    // built, so shell is ready for it.
    Features() {
        WindowDefinition main = main_window_definition();
        main.position = LogicalPosition{800, 300};
        window = std::dynamic_pointer_cast<FakeWindow>(shell.create_window(main).value());
    }

    Database& store() { return db_lock; }
    Settings settings() { return store().get_settings().value(); }
    // Reads, changes and writes the whole record, so keys the change leaves alone keep their
    // stored values. A failed ASSERT returns from this helper alone; the calling test goes on.
    void save(const std::function<void(Settings&)>& change) {
        Settings s = settings();
        change(s);
        ASSERT_TRUE(store().save_settings(s));
    }
    // The main window's events since the last call, names only.
    std::vector<std::string> take_events() {
        std::vector<std::string> names;
        for (const auto& e : window->events()) names.push_back(e.name);
        // Clearing here is what makes the next call return just the later events.
        window->clear_events();
        return names;
    }
    // The payload of the latest event with this name, or an empty string if there is none. Call it
    // before take_events, which empties the list it reads.
    std::string last_payload(const std::string& name) {
        std::string found;
        for (const auto& e : window->events()) {
            if (e.name == name) found = e.payload;
        }
        return found;
    }
    WindowRect rect() {
        FakeWindowState s = window->state();
        return {s.position, s.size};
    }
    // Takes the value out directly, so it suits switches that must succeed. Tests of a failure
    // call apply_window_mode themselves and read its error.
    std::string mode(std::string_view m) { return features.apply_window_mode(store(), m).value(); }
    // A move as the user makes it: the window goes there, then the window system reports it.
    void user_moves_to(LogicalPosition p) {
        ASSERT_TRUE(window->set_position(p));
        // set_position alone reports no move. Without this event the feature's move handling would
        // not run.
        window->fire({WindowEventKind::Moved, {p.x, p.y}, {}});
    }

    // Members are built from top to bottom: the store and clock come out of this fixture, and the
    // features need shell, state and clock. Keep the order when adding one.
    StoreFixture fixture;
    DbState db = make_db_state(std::move(fixture.db));
    // The store itself: the tests call what the commands call under the lock, and leave the
    // lock free for the event handler's saves.
    Database& db_lock = **db->lock();
    std::shared_ptr<FixedClock> clock = fixture.clock;
    CommandRegistry registry;
    FakeDesktop shell{registry};
    WindowSideState state;
    MainWindowFeatures features{shell, state, clock};
    std::shared_ptr<FakeWindow> window;
};

// With no saved place, each shape opens at a fixed distance from the work area's edges. Two
// fixtures are used because a switch within one would no longer be a first start.
TEST(WindowModes, FirstStartOpensEachShapeAtItsDefaultPlace) {
    Features f;
    EXPECT_EQ(f.mode("panel"), "panel");
    // 1920 - 460 - 24 = 1436, so the panel stands 24 px from the right edge and 52 px from the
    // top.
    EXPECT_EQ(f.rect(), (WindowRect{{1436, 52}, {460, 680}}));
    FakeWindowState panel = f.window->state();
    EXPECT_TRUE(panel.visible);
    EXPECT_TRUE(panel.resizable);
    EXPECT_FALSE(panel.skip_taskbar);
    EXPECT_EQ(panel.min_size, (LogicalSize{440, 540}));
    EXPECT_EQ(panel.max_size, (LogicalSize{720, 960}));

    Features c;
    EXPECT_EQ(c.mode("capsule"), "capsule");
    // 1040 - 34 - 36 = 970, so the capsule stands 36 px above the bottom of the work area.
    EXPECT_EQ(c.rect(), (WindowRect{{48, 970}, {280, 34}}));
    FakeWindowState capsule = c.window->state();
    EXPECT_FALSE(capsule.resizable);
    EXPECT_TRUE(capsule.skip_taskbar);
    // The capsule has no size limits: the panel's 440 × 540 minimum would make its 34 px height
    // impossible.
    EXPECT_EQ(capsule.min_size, std::nullopt);
    EXPECT_EQ(capsule.max_size, std::nullopt);
    EXPECT_THAT(c.take_events(), ElementsAre("window-mode-changed"));
    EXPECT_EQ(c.settings().window_mode, "capsule");
}

// Sizes are clamped before the default place is worked out, so a clamped panel still keeps its 24
// px gap on the right. Saved places are clamped too, and a docked capsule takes one coordinate
// from its edge.
TEST(WindowModes, SavedPlacesAndSizesAreClampedAndDocked) {
    struct Case {
        const char* what;
        std::function<void(Settings&)> saved;
        WindowRect expected;
    };
    // The gap decides x: 1920 - 440 - 24 = 1456 for the narrowest panel and 1920 - 720 - 24 = 1176
    // for the widest. A saved place is held 12 px from the right and 36 px from the top: 1920 -
    // 460 - 12 = 1448.
    const Case cases[] = {
        {"a small saved panel grows to the minimum",
         [](Settings& s) { s.panel_width = 300, s.panel_height = 400; },
         {{1456, 52}, {440, 540}}},
        {"a wide one shrinks to the maximum",
         [](Settings& s) { s.panel_width = 1000; },
         {{1176, 52}, {720, 680}}},
        {"only panelX saved: the default place",
         [](Settings& s) { s.panel_x = 100; },
         {{1436, 52}, {460, 680}}},
        {"a place off screen is held inside the work area",
         [](Settings& s) { s.panel_x = 2000, s.panel_y = -50; },
         {{1448, 36}, {460, 680}}},
        {"capsule docked right",
         [](Settings& s) {
             // The dock wins over the saved x of 10: 1920 - 280 - 2 = 1638. The saved y is kept.
             s.window_mode = "capsule", s.capsule_dock_edge = "right", s.capsule_x = 10,
             s.capsule_y = 500;
         },
         {{1638, 500}, {280, 34}}},
        {"capsule docked top ignores its y",
         [](Settings& s) {
             // At the top the roles swap: x is kept and y becomes 28.
             s.window_mode = "capsule", s.capsule_dock_edge = "top", s.capsule_x = 600,
             s.capsule_y = 500;
         },
         {{600, 28}, {280, 34}}},
        {"a large capsule",
         [](Settings& s) { s.window_mode = "capsule", s.capsule_size = "large"; },
         {{48, 964}, {340, 40}}},
    };
    // A new fixture for each case, so that no saved key carries over into the next one.
    for (const Case& c : cases) {
        Features f;
        f.save(c.saved);
        // Applying the mode already stored is not a switch, so no current geometry is saved over
        // the values under test.
        f.mode(f.settings().window_mode);
        EXPECT_EQ(f.rect(), c.expected) << c.what;
    }
}

// A switch first writes the geometry of the shape on screen, then applies the new one. Without
// that order the panel's place would be lost as soon as the window became a capsule.
TEST(WindowModes, SwitchingSavesTheShapeBeingLeft) {
    Features f;
    f.mode("panel");
    ASSERT_TRUE(f.window->set_position({300, 200}));
    ASSERT_TRUE(f.window->set_size({500, 700}));
    // Leaving the panel is what saves (300, 200) and 500 × 700; nothing else in this test asks for
    // a save.
    f.mode("capsule");
    Settings s = f.settings();
    EXPECT_EQ(s.panel_x, 300);
    EXPECT_EQ(s.panel_y, 200);
    EXPECT_EQ(s.panel_width, 500u);
    EXPECT_EQ(s.panel_height, 700u);

    ASSERT_TRUE(f.window->set_position({900, 600}));
    // Drops the first switch's event, so the last check sees the second switch alone.
    f.take_events();
    // An unknown mode is the panel; the capsule's place was saved first.
    EXPECT_EQ(f.mode("foo"), "panel");
    s = f.settings();
    EXPECT_EQ(s.window_mode, "panel");
    EXPECT_EQ(s.capsule_x, 900);
    EXPECT_EQ(s.capsule_y, 600);
    // The panel returns to the geometry saved when it was left, not to its default place.
    EXPECT_EQ(f.rect(), (WindowRect{{300, 200}, {500, 700}}));
    // The pages reload the record on the mode change; the saves add nothing of their own.
    EXPECT_THAT(f.take_events(), ElementsAre("window-mode-changed"));
}

// Applying the capsule over itself brings it back to its plain state: expanded, with no extra room
// and no passive peek. The current geometry is not saved first, as it may be that of a tab or a
// stretched window.
TEST(WindowModes, TheSameModeAgainResetsTheCapsulesTransientState) {
    Features f;
    f.mode("capsule");
    ASSERT_TRUE(f.features.apply_capsule_collapsed(f.store(), true, false));
    **f.state.capsule_layout.lock() = 20;
    **f.state.passive_edge_peek.lock() = true;
    f.take_events();
    // Taken after the collapse, because collapsing itself saves the place and the dock edge.
    const Settings before = f.settings();

    EXPECT_EQ(f.mode("capsule"), "capsule");
    EXPECT_FALSE(**f.state.capsule_collapsed.lock());
    EXPECT_EQ(**f.state.capsule_layout.lock(), 0);
    EXPECT_FALSE(**f.state.passive_edge_peek.lock());
    EXPECT_EQ(f.settings(), before) << "nothing saved first";
    // The window has its full capsule size again, not the tab's.
    EXPECT_EQ(f.rect().size, (LogicalSize{280, 34}));
    EXPECT_THAT(f.take_events(), ElementsAre("window-mode-changed"));
}

// The mode is stored before the window is resized, so a refused resize returns an error but leaves
// the new mode in the settings.
TEST(WindowModes, ASizeTheWindowRefusesIsReportedAfterTheModeIsStored) {
    Features f;
    f.window->fail_operation("set_size", "refused");
    auto applied = f.features.apply_window_mode(f.store(), "capsule");
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error(), "set_size: refused");
    EXPECT_EQ(f.settings().window_mode, "capsule");
    // The hold on the view has to be released on the error path as well, or the page would stay
    // blank.
    EXPECT_FALSE(f.window->state().view_held) << "a window that kept its shape left empty";

    // A closed window gives an error of its own rather than a failed operation's text.
    ASSERT_TRUE(f.window->close());
    EXPECT_EQ(f.features.apply_window_mode(f.store(), "panel").error(), "main window not found");
}

// Sizes slightly out of range are clamped, but one under the floor is taken as no real panel size
// and both its numbers are dropped. The place is saved in either case.
TEST(GeometrySave, PanelSizesBelowTheFloorKeepTheOldSizeButSaveThePlace) {
    struct Case {
        LogicalSize left_at;
        std::optional<std::uint32_t> width, height;
    };
    // 430 is under the 440 minimum but over the 420 floor, so it is raised to 440. 800 × 1000 is
    // cut to 720 × 960. At 400 wide even the valid height of 800 is dropped, and 500 × 700 stays.
    const Case cases[] = {
        {{430, 600}, 440, 600},
        {{400, 800}, 500, 700},  // under 420 wide: the size saved before stays
        {{800, 1000}, 720, 960},
    };
    for (const Case& c : cases) {
        Features f;
        // These differ from the sizes under test, so a kept old size can be told from a newly
        // saved one.
        f.save([](Settings& s) { s.panel_width = 500, s.panel_height = 700; });
        f.mode("panel");
        // The switch to the panel set size limits. They are taken off because the sizes under test
        // lie outside them.
        ASSERT_TRUE(f.window->set_min_size(std::nullopt));
        ASSERT_TRUE(f.window->set_max_size(std::nullopt));
        ASSERT_TRUE(f.window->set_size(c.left_at));
        ASSERT_TRUE(f.window->set_position({321, 123}));
        f.take_events();
        ASSERT_TRUE(f.features.save_main_window_geometry(f.store(), "panel"));
        Settings s = f.settings();
        EXPECT_EQ(s.panel_width, c.width) << c.left_at.width;
        EXPECT_EQ(s.panel_height, c.height) << c.left_at.width;
        EXPECT_EQ(s.panel_x, 321);
        EXPECT_EQ(s.panel_y, 123);
        // The pages hear of every save of the window's keys.
        EXPECT_THAT(f.take_events(), ElementsAre("settings-updated"));
    }
}

// Saving a capsule can also move it: 15 px from the left is near enough to dock, so the window
// goes to x = 2 and the record gets that x, not the dropped one.
TEST(GeometrySave, ACapsuleDroppedNearAnEdgeIsDockedThere) {
    Features f;
    f.mode("capsule");
    ASSERT_TRUE(f.window->set_position({15, 500}));
    f.take_events();
    ASSERT_TRUE(f.features.save_main_window_geometry(f.store(), "capsule"));
    Settings s = f.settings();
    EXPECT_EQ(s.capsule_dock_edge, "left");
    EXPECT_EQ(s.capsule_x, 2);
    EXPECT_EQ(s.capsule_y, 500);
    // The window itself must move as well, or it would disagree with the saved place.
    EXPECT_EQ(f.rect().position, (LogicalPosition{2, 500}));
    // The payload is JSON, so the edge's name comes with its quotes. It is read before take_events
    // clears the list.
    EXPECT_EQ(f.last_payload("capsule-dock-changed"), "\"left\"");
    EXPECT_THAT(f.take_events(), ElementsAre("capsule-dock-changed", "settings-updated"));

    // Dropped again at the same edge: no dock change, only the save.
    ASSERT_TRUE(f.window->set_position({10, 600}));
    ASSERT_TRUE(f.features.save_main_window_geometry(f.store(), "capsule"));
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated"));
    EXPECT_EQ(f.settings().capsule_y, 600);
}

TEST(GeometrySave, ACapsuleDroppedPastAnEdgeIsDockedWhereItIsHeld) {
    // A window manager lets the window leave the screen; the capsule is held inside, at the
    // edge it was pushed past, and is docked there rather than left flush with it undocked.
    struct Case {
        LogicalPosition dropped;
        const char* edge;
        LogicalPosition docked;
    };
    // The right edge gives 1920 - 280 - 2 = 1638 and the top gives y = 28. Past the bottom the
    // capsule is held at 1040 - 34 - 8 = 998 and stays undocked.
    for (const Case& c :
         {Case{{-60, 500}, "left", {2, 500}}, Case{{1900, 500}, "right", {1638, 500}},
          Case{{800, -50}, "top", {800, 28}}, Case{{800, 2000}, "none", {800, 998}}}) {
        Features f;
        f.mode("capsule");
        ASSERT_TRUE(f.window->set_position(c.dropped));
        f.take_events();
        ASSERT_TRUE(f.features.save_main_window_geometry(f.store(), "capsule"));
        Settings s = f.settings();
        EXPECT_EQ(s.capsule_dock_edge, c.edge) << c.dropped.x << "," << c.dropped.y;
        EXPECT_EQ(s.capsule_x, c.docked.x) << c.edge;
        EXPECT_EQ(s.capsule_y, c.docked.y) << c.edge;
        EXPECT_EQ(f.rect().position, c.docked) << c.edge;
    }
}

// The window can start above the visible capsule when room was made there, and the record needs
// the capsule's own top in logical pixels.
TEST(GeometrySave, TheTopExtraAndTheScaleFactorAreTakenOut) {
    Features f;
    // At 1.25 the 2400 × 1300 work area is 1920 × 1040 logical pixels, the same as in the other
    // tests.
    Monitor hidpi;
    hidpi.bounds = {0, 0, 2400, 1350};
    hidpi.work_area = {0, 0, 2400, 1300};
    hidpi.scale_factor = 1.25;
    f.shell.set_monitors(hidpi);
    f.mode("capsule");
    // (1000, 500) physical pixels at 1.25 is (800, 400); the window's top lies 20 above the
    // capsule.
    ASSERT_TRUE(f.window->set_position({800, 400}));
    **f.state.capsule_layout.lock() = 20;
    // The extra room is added back: 400 + 20 = 420. Leaving it out would shift the capsule up by
    // 20 px on the next start.
    ASSERT_TRUE(f.features.save_main_window_geometry(f.store(), "capsule"));
    EXPECT_EQ(f.settings().capsule_x, 800);
    EXPECT_EQ(f.settings().capsule_y, 420);

    // The extra belongs to the capsule alone, so a save as the panel keeps y at 400 although the
    // stored extra is still 20.
    ASSERT_TRUE(f.features.save_main_window_geometry(f.store(), "panel"));
    EXPECT_EQ(f.settings().panel_x, 800);
    EXPECT_EQ(f.settings().panel_y, 400);
}

// While collapsed the window is a tab at the edge. Saving its rectangle would replace the place
// the capsule must expand to.
TEST(GeometrySave, ACollapsedCapsuleSavesNothing) {
    Features f;
    f.mode("capsule");
    ASSERT_TRUE(f.window->set_position({800, 100}));
    ASSERT_TRUE(f.features.apply_capsule_collapsed(f.store(), true, false));
    // The collapse has already stored the capsule's place, so the comparison has to start after
    // it.
    const Settings before = f.settings();
    f.take_events();
    ASSERT_TRUE(f.features.save_main_window_geometry(f.store(), "capsule"));
    EXPECT_EQ(f.settings(), before);
    EXPECT_THAT(f.take_events(), IsEmpty());
}

// Move events arrive for the application's own moves as well as the user's. A move soon after a
// switch is ignored, and the user's moves are saved after a pause.
TEST(MoveEvents, ASingleSaveAfterTheLastMoveAndNoneForTheApplicationsOwn) {
    Features f;
    f.features.install_main_window_events([&f] { return f.db; });
    f.mode("panel");
    const Settings placed = f.settings();

    // Within 260 ms of the switch: the application's own move.
    f.clock->advance(100ms);
    f.user_moves_to({700, 100});
    EXPECT_THAT(f.shell.run_delayed(), IsEmpty());

    // A drag: moves in a row, one save 220 ms after the last.
    for (double x : {600, 500, 400}) {
        // The first of these comes 300 ms after the switch, past the 260 ms limit. The next ones
        // follow at 200 ms, before the 220 ms wait of the one before has run out.
        f.clock->advance(200ms);
        f.user_moves_to({x, 100});
    }
    EXPECT_THAT(f.shell.run_delayed(), ElementsAre(220ms, 220ms, 220ms));
    Settings s = f.settings();
    EXPECT_EQ(s.panel_x, 400);
    EXPECT_EQ(s.panel_y, 100);
    // The switch itself wrote no place, so the saved 400 comes from the drag.
    EXPECT_EQ(placed.panel_x, std::nullopt);
    // One generation for each user move; the ignored move to 700 did not count.
    EXPECT_EQ(f.features.moves().generation, 3u);

    // Close and focus loss save at once.
    ASSERT_TRUE(f.window->set_position({300, 300}));
    f.window->fire({WindowEventKind::Unfocused, {}, {}});
    EXPECT_EQ(f.settings().panel_x, 300);
    ASSERT_TRUE(f.window->set_position({310, 300}));
    f.window->fire({WindowEventKind::CloseRequested, {}, {}});
    EXPECT_EQ(f.settings().panel_x, 310);

    // A save still pending when the features are gone does nothing.
    auto gone = std::make_unique<MainWindowFeatures>(f.shell, f.state, f.clock);
    // Installing replaces the handler already on the window: the move below starts one 220 ms
    // timer, not two.
    gone->install_main_window_events([&f] { return f.db; });
    f.clock->advance(1s);
    f.user_moves_to({250, 300});
    // Destroyed between the move and its timer, the moment when a pending save could reach a
    // deleted object.
    gone.reset();
    EXPECT_THAT(f.shell.run_delayed(), ElementsAre(220ms));
    EXPECT_EQ(f.settings().panel_x, 310);
    f.window->fire({WindowEventKind::Unfocused, {}, {}});  // no handler left behind
    f.features.install_main_window_events([&f] { return f.db; });

    // With the store's lock poisoned nothing is saved and nothing breaks.
    f.db->poison();
    f.window->fire({WindowEventKind::Unfocused, {}, {}});
}

// Forgetting the size returns the panel to 460 × 680, and its place is then clamped for that size.
// The stored size goes in both modes, but the window changes in panel mode alone.
TEST(PanelSize, ResetForgetsTheSizeAndFitsTheDefaultIntoTheWorkArea) {
    Features f;
    f.save([](Settings& s) { s.panel_width = 700, s.panel_height = 900; });
    f.mode("panel");
    ASSERT_TRUE(f.window->set_position({1700, 900}));
    f.take_events();
    auto reset = f.features.restore_default_panel_size(f.store());
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->panel_width, std::nullopt);
    EXPECT_EQ(reset->panel_height, std::nullopt);
    // (1700, 900) would put the default size off screen, so it is held 12 px from both edges: 1920
    // - 460 - 12 = 1448 and 1040 - 680 - 12 = 348.
    EXPECT_EQ(f.rect(), (WindowRect{{1448, 348}, {460, 680}}));
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated"));

    // In capsule mode only the stored size goes.
    Features c;
    c.save([](Settings& s) { s.panel_width = 700; });
    c.mode("capsule");
    const WindowRect capsule = c.rect();
    ASSERT_TRUE(c.features.restore_default_panel_size(c.store()));
    EXPECT_EQ(c.rect(), capsule);
    EXPECT_EQ(c.settings().panel_width, std::nullopt);
}

// Room above moves the window's top up by the same amount, so the capsule stays still on screen.
// The answer names the side where that room was made.
TEST(CapsuleLayout, RoomAboveAndBelowTheCapsule) {
    Features f;
    f.save([](Settings& s) { s.capsule_x = 800, s.capsule_y = 500; });
    f.mode("capsule");
    f.take_events();
    EXPECT_EQ(f.features.apply_capsule_layout(f.store(), 38, 100), "top");
    // 500 - 38 = 462 for the top, and 38 + 34 + 100 = 172 for the height.
    EXPECT_EQ(f.rect(), (WindowRect{{800, 462}, {280, 172}}));
    // The extra is kept because a geometry save needs it to find the capsule's own top again.
    EXPECT_EQ(**f.state.capsule_layout.lock(), 38);
    // The same request again: the window already matches.
    f.window->clear_operations();
    EXPECT_EQ(f.features.apply_capsule_layout(f.store(), 38, 100), "top");
    auto ops = f.window->operations();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "set_size"), 0);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "set_position"), 0);
    EXPECT_THAT(f.take_events(), IsEmpty());

    // Held to 0..60 above and 0..240 below.
    EXPECT_EQ(f.features.apply_capsule_layout(f.store(), 100, 500), "top");
    // 100 is held to 60 and 500 to 240: the top is 500 - 60 = 440 and the height 60 + 34 + 240 =
    // 334.
    EXPECT_EQ(f.rect(), (WindowRect{{800, 440}, {280, 334}}));
    EXPECT_EQ(f.features.apply_capsule_layout(f.store(), -5, -5), "top");
    EXPECT_EQ(f.rect(), (WindowRect{{800, 500}, {280, 34}}));
}

TEST(CapsuleLayout, DockedAtTheTopTheRoomGoesBelow) {
    Features f;
    f.save([](Settings& s) { s.capsule_x = 800, s.capsule_y = 28, s.capsule_dock_edge = "top"; });
    f.mode("capsule");
    EXPECT_EQ(f.features.apply_capsule_layout(f.store(), 38, 50), "bottom");
    // The top stays at 28, where there is no room for 38 px more, and both amounts go below: 34 +
    // 38 + 50 = 122.
    EXPECT_EQ(f.rect(), (WindowRect{{800, 28}, {280, 122}}));
    // Nothing lies above the capsule, so no extra is to be taken out of a later save.
    EXPECT_EQ(**f.state.capsule_layout.lock(), 0);
}

// In these states the request is answered with "top" and the window is left alone, so the page
// gets no error for asking at a bad time.
TEST(CapsuleLayout, ChangesNothingWhileDraggedCollapsedOrOutsideTheCapsule) {
    Features f;
    f.mode("capsule");
    // Moves past the 260 ms after the switch, so the next move counts as the user's.
    f.clock->advance(1s);
    // An empty store is enough, as this test never runs the delayed save.
    f.features.install_main_window_events([] { return DbState(); });
    f.user_moves_to({800, 500});
    f.clock->advance(200ms);
    const WindowRect before = f.rect();
    EXPECT_EQ(f.features.apply_capsule_layout(f.store(), 38, 100), "top");
    EXPECT_EQ(f.rect(), before) << "200 ms after a user move";
    f.clock->advance(200ms);
    EXPECT_EQ(f.features.apply_capsule_layout(f.store(), 38, 100), "top");
    // The place was never saved, so 500 - 38 = 462 is worked out from where the window stands, not
    // from the record.
    EXPECT_EQ(f.rect(), (WindowRect{{800, 462}, {280, 172}}));

    ASSERT_TRUE(f.features.apply_capsule_collapsed(f.store(), true, false));
    const WindowRect tab = f.rect();
    EXPECT_EQ(f.features.apply_capsule_layout(f.store(), 38, 100), "top");
    EXPECT_EQ(f.rect(), tab);

    Features p;
    p.mode("panel");
    EXPECT_EQ(p.features.apply_capsule_layout(p.store(), 38, 100), "top");
    EXPECT_EQ(p.rect().size, (LogicalSize{460, 680}));
    Features q;
    q.mode("capsule");
    q.window->fail_operation("set_size", "refused");
    EXPECT_EQ(q.features.apply_capsule_layout(q.store(), 38, 0).error(),
              "set_capsule_layout size: refused");
    // The extra is not stored when the resize fails; a save would otherwise correct for room that
    // was never made.
    EXPECT_EQ(**q.state.capsule_layout.lock(), 0);
}

// A capsule far from every edge still collapses into the closest one. At (800, 100) the top is
// nearest at 100 px; at (1500, 500) the right edge is, 1920 - 1500 - 280 = 140 px away.
TEST(CapsuleCollapse, IntoTheNearestEdgeAsATab) {
    struct Case {
        LogicalPosition at;
        const char* edge;
        WindowRect tab;
        bool edge_changes;
    };
    // A tab is 128 × 14 at the top and 14 × 96 at a side. On the right it ends flush with the
    // screen: 1920 - 14 = 1906.
    const Case cases[] = {
        {{800, 100}, "top", {{800, 26}, {128, 14}}, true},
        {{300, 500}, "left", {{0, 500}, {14, 96}}, true},
        {{1500, 500}, "right", {{1906, 500}, {14, 96}}, true},
    };
    for (const Case& c : cases) {
        Features f;
        f.mode("capsule");
        ASSERT_TRUE(f.window->set_position(c.at));
        f.take_events();
        EXPECT_EQ(f.features.apply_capsule_collapsed(f.store(), true, false), true);
        EXPECT_EQ(f.rect(), c.tab) << c.edge;
        Settings s = f.settings();
        EXPECT_EQ(s.capsule_dock_edge, c.edge);
        // value_or turns a missing coordinate into a failed check instead of an exception.
        EXPECT_EQ(s.capsule_x.value_or(-1), static_cast<int>(c.at.x))
            << "the place is captured as the collapse starts";
        EXPECT_EQ(s.capsule_y.value_or(-1), static_cast<int>(c.at.y));
        EXPECT_THAT(f.take_events(), ElementsAre("capsule-dock-changed", "settings-updated",
                                                 "capsule-collapsed-changed"));
        EXPECT_TRUE(**f.state.capsule_collapsed.lock());
    }
}

// The last argument selects a passive peek: the capsule shows itself but takes neither focus nor
// mouse. A full expansion ends the peek and goes back to the user's own click-through choice.
TEST(CapsuleCollapse, ExpandingPeeksPassivelyOrComesBackWhole) {
    Features f;
    f.save([](Settings& s) {
        s.window_mode = "capsule", s.capsule_dock_edge = "left", s.capsule_x = 2, s.capsule_y = 500;
    });
    f.mode("capsule");
    f.take_events();
    ASSERT_TRUE(f.features.apply_capsule_collapsed(f.store(), true, false));
    EXPECT_EQ(f.rect(), (WindowRect{{0, 500}, {14, 96}}));
    // Same edge: the place is saved, the dock is not announced.
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated", "capsule-collapsed-changed"));

    EXPECT_EQ(f.features.apply_capsule_collapsed(f.store(), false, true), false);
    // The peek is 40 px taller than the plain capsule: 34 + 40 = 74.
    EXPECT_EQ(f.rect(), (WindowRect{{2, 500}, {280, 74}}));
    EXPECT_FALSE(f.window->state().focusable);
    EXPECT_TRUE(f.window->state().ignore_cursor_events);
    EXPECT_THAT(f.take_events(), ElementsAre("capsule-collapsed-changed"));

    // Click-through switched off during the peek: stored and announced, but the window keeps
    // ignoring the mouse until the peek ends.
    EXPECT_EQ(f.features.set_click_through(false), false);
    EXPECT_TRUE(f.window->state().ignore_cursor_events);
    EXPECT_FALSE(**f.state.click_through.lock());
    EXPECT_THAT(f.take_events(), ElementsAre("click-through-changed"));

    EXPECT_EQ(f.features.apply_capsule_collapsed(f.store(), false, false), false);
    EXPECT_EQ(f.rect(), (WindowRect{{2, 500}, {280, 34}}));
    EXPECT_TRUE(f.window->state().focusable);
    // The choice stored during the peek takes effect here, where the peek's own mouse setting
    // ends.
    EXPECT_FALSE(f.window->state().ignore_cursor_events);

    // With the user's click-through on, the expanded capsule still ignores the mouse.
    ASSERT_TRUE(f.features.set_click_through(true));
    EXPECT_EQ(f.features.apply_capsule_collapsed(f.store(), false, false), false);
    EXPECT_TRUE(f.window->state().ignore_cursor_events);
}

// Collapsing the panel is no error: it answers false and changes nothing. A refused resize or a
// closed window does give an error.
TEST(CapsuleCollapse, OutsideTheCapsuleOrWithoutAWindow) {
    Features f;
    f.mode("panel");
    const WindowRect before = f.rect();
    EXPECT_EQ(f.features.apply_capsule_collapsed(f.store(), true, false), false);
    EXPECT_EQ(f.rect(), before);
    EXPECT_FALSE(**f.state.capsule_collapsed.lock());

    Features c;
    c.mode("capsule");
    c.window->fail_operation("set_size", "refused");
    EXPECT_EQ(c.features.apply_capsule_collapsed(c.store(), true, false).error(),
              "set collapsed size: refused");
    // Each direction puts its own text before the window's reason, so the message tells which step
    // failed.
    EXPECT_EQ(c.features.apply_capsule_collapsed(c.store(), false, false).error(),
              "restore capsule size: refused");
    ASSERT_TRUE(c.window->close());
    EXPECT_EQ(c.features.apply_capsule_collapsed(c.store(), true, false).error(),
              "main window not found");
    EXPECT_EQ(c.features.snap_capsule_to_dock(c.store()).error(), "main window not found");
    EXPECT_EQ(c.features.set_click_through(true).error(), "main window not found");
}

// The window is changed first and the flag stored after it succeeds, so the flag cannot claim a
// state the window refused.
TEST(ClickThrough, StoresAppliesAndAnnounces) {
    Features f;
    EXPECT_EQ(f.features.set_click_through(true), true);
    EXPECT_TRUE(f.window->state().ignore_cursor_events);
    EXPECT_TRUE(**f.state.click_through.lock());
    EXPECT_EQ(f.last_payload("click-through-changed"), "true");
    f.window->fail_operation("set_ignore_cursor_events", "no input shape");
    EXPECT_EQ(f.features.set_click_through(false).error(),
              "set_ignore_cursor_events: no input shape");
    EXPECT_TRUE(**f.state.click_through.lock()) << "unchanged on failure";
}

TEST(SnapToDock, DocksSavesAndAnswersTheSettings) {
    Features f;
    f.mode("capsule");
    // The gap to the right edge is 1920 - 280 - 1630 = 10 px, near enough to dock. Only x changes,
    // to 1638.
    ASSERT_TRUE(f.window->set_position({1630, 300}));
    auto snapped = f.features.snap_capsule_to_dock(f.store());
    ASSERT_TRUE(snapped);
    EXPECT_EQ(snapped->capsule_dock_edge, "right");
    EXPECT_EQ(snapped->capsule_x, 1638);
    EXPECT_EQ(f.rect().position, (LogicalPosition{1638, 300}));
}

// The preview is a window of its own, shown without focus or mouse input so that it does not
// disturb the settings page. Showing it leaves the main window where it is.
TEST(CapsulePreview, PlacedWhereTheCapsuleLivesAndAnnouncedTwice) {
    Features f;
    CapsulePreviewPayload payload{"edge_peek", "standard", "", 0.8, "en", 7};
    auto shown = f.features.show_capsule_preview_window(f.settings(), payload);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->dock_edge, "right");
    auto preview = f.shell.fake_window("capsule-preview");
    ASSERT_NE(preview, nullptr);
    FakeWindowState s = preview->state();
    EXPECT_EQ(s.definition.url, "index.html?view=capsule-preview");
    EXPECT_EQ(s.definition.title, "青屿待办 · 胶囊预览");
    // An edge peek uses the right dock's x, 1920 - 280 - 2 = 1638, and the peek's height of 74.
    EXPECT_EQ((WindowRect{s.position, s.size}), (WindowRect{{1638, 48}, {280, 74}}));
    EXPECT_TRUE(s.visible);
    EXPECT_FALSE(s.focusable);
    EXPECT_FALSE(s.focused);
    EXPECT_TRUE(s.ignore_cursor_events);
    EXPECT_TRUE(s.skip_taskbar);
    EXPECT_TRUE(s.always_on_top);
    EXPECT_THAT(f.take_events(), ElementsAre("capsule-preview-data", "capsule-preview-data"));

    // A second show replaces the first; a plain one keeps the stored edge as stored.
    f.save([](Settings& st) { st.capsule_x = -500; });
    CapsulePreviewPayload plain{"size", "large", "", 1, std::nullopt, 8};
    ASSERT_TRUE(f.features.show_capsule_preview_window(f.settings(), plain));
    EXPECT_EQ(f.features.capsule_preview()->run_id, 8u);
    EXPECT_EQ(f.features.capsule_preview()->dock_edge, "none");
    s = preview->state();
    // The saved x of -500 is held to 12, and the large capsule's 340 × 40 is used. The same window
    // is reused, as the pointer from the first show reports the new place.
    EXPECT_EQ((WindowRect{s.position, s.size}), (WindowRect{{12, 48}, {340, 40}}));

    f.features.hide_capsule_preview();
    // Hiding drops the payload as well, while the window itself stays for the next show.
    EXPECT_EQ(f.features.capsule_preview(), std::nullopt);
    EXPECT_FALSE(preview->state().visible);
}

// The label decides: an unknown one makes a window, a known one shows and focuses the window it
// has.
TEST(SubWindows, AnExistingOneIsBroughtForwardANewOneMadeHidden) {
    Features f;
    ASSERT_TRUE(f.features.open_sub_window("notes", "//index.html?view=notes", "Notes",
                                           std::nullopt, std::nullopt));
    auto notes = f.shell.fake_window("notes");
    ASSERT_NE(notes, nullptr);
    FakeWindowState s = notes->state();
    // Leading slashes are removed from the address, and the size left open becomes 520 × 620.
    EXPECT_EQ(s.definition.url, "index.html?view=notes");
    EXPECT_EQ(s.size, (LogicalSize{520, 620}));
    EXPECT_TRUE(s.decorated);
    EXPECT_FALSE(s.visible);

    ASSERT_TRUE(f.features.open_sub_window("notes", "other", "Other", 100, 100));
    EXPECT_TRUE(notes->state().visible);
    EXPECT_TRUE(notes->state().focused);
    // The title given with the second call is not applied to the existing window.
    EXPECT_EQ(notes->state().title, "Notes");
}

TEST(NativeWindowKeys, APagesRecordKeepsTheStoredGeometry) {
    Settings stored;
    stored.window_mode = "capsule";
    stored.panel_x = 10, stored.panel_y = 20, stored.panel_width = 500, stored.panel_height = 600;
    stored.capsule_x = 30, stored.capsule_y = 40, stored.capsule_dock_edge = "left";
    Settings incoming;  // what a page loaded before the last move
    incoming.sort_mode = "manual";
    // Changes the page's record in place: window mode, places, sizes and dock edge come from the
    // store, and the page's other keys stay.
    keep_native_window_keys(incoming, stored);
    Settings expected = stored;
    expected.sort_mode = "manual";
    // Comparing whole records also catches a key that was copied or lost by mistake.
    EXPECT_EQ(incoming, expected);
}

}  // namespace
}  // namespace orvane
