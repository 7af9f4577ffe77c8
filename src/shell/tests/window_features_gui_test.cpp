// The main window's features on a real X server of 1920 × 1040 without a window manager, where
// positions and sizes are exact: first places, clamped saved geometry, a move saved and
// restored after a restart, the mode switch there and back, the collapsed tab and click-through.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>

#include "config/main_window.h"
#include "db/tests/store_fixture.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/page_driver.h"
#include "shell/capsule_geometry.h"
#include "shell/main_window_features.h"

// Xlib last: it defines macros (Status, ...) that would clash with our names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#undef Status

namespace orvane {
namespace {

using namespace std::chrono_literals;

// The store and the state stay for the whole test; each "run" of the application is a main
// window and its features of their own over them.
class WindowFeaturesGui : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto created = GtkDesktop::create({nullptr, &commands, "orvane-test", ""});
        ASSERT_TRUE(created) << created.error();
        desktop = created->release();
    }
    static void TearDownTestSuite() { delete desktop; }

    void TearDown() override { close_run(); }

    // A start of the application: its main window as the configuration makes it (on a blank
    // page), the features, the saved mode applied and the events installed.
    void start_run() {
        WindowDefinition main = main_window_definition();
        main.url = "blank.html";
        auto window = desktop->create_window(main);
        ASSERT_TRUE(window) << window.error();
        features = std::make_unique<MainWindowFeatures>(*desktop, state);
        Settings settings = store().get_settings().value();
        ASSERT_TRUE(features->apply_window_mode(store(), settings.window_mode));
        features->install_main_window_events([this] { return db; });
        settle();
    }
    void close_run() {
        if (auto main = desktop->window(kMainWindowLabel)) {
            (void)main->close();
            spin_for(100ms);
        }
        features.reset();
    }

    Database& store() { return db_store; }
    Settings settings() { return store().get_settings().value(); }
    void save(const std::function<void(Settings&)>& change) {
        Settings s = settings();
        change(s);
        ASSERT_TRUE(store().save_settings(s));
    }
    std::shared_ptr<Window> main() { return desktop->window(kMainWindowLabel); }
    GtkWidget* main_widget() {
        GtkWidget* found = nullptr;
        GList* all = gtk_window_list_toplevels();
        for (GList* item = all; item != nullptr; item = item->next) {
            auto* w = GTK_WINDOW(item->data);
            if (gtk_widget_get_mapped(GTK_WIDGET(w)) && gtk_window_get_title(w) != nullptr &&
                std::string(gtk_window_get_title(w)) == main_window_definition().title) {
                found = GTK_WIDGET(w);
            }
        }
        g_list_free(all);
        return found;
    }
    // Where the X server has the window, and how large: what a person sees.
    WindowRect on_screen() {
        GtkWidget* widget = main_widget();
        if (widget == nullptr) return {};
        GdkWindow* gdk_window = gtk_widget_get_window(widget);
        XWindowAttributes a{};
        ::Window child = 0;
        int x = 0, y = 0;
        Display* d = GDK_WINDOW_XDISPLAY(gdk_window);
        XSync(d, False);
        XGetWindowAttributes(d, GDK_WINDOW_XID(gdk_window), &a);
        XTranslateCoordinates(d, GDK_WINDOW_XID(gdk_window), DefaultRootWindow(d), 0, 0, &x, &y,
                              &child);
        return {{static_cast<double>(x), static_cast<double>(y)},
                {static_cast<double>(a.width), static_cast<double>(a.height)}};
    }
    bool shows(const WindowRect& wanted) {
        return spin_until([&] { return on_screen() == wanted; }, 3s);
    }
    void settle() { spin_for(300ms); }

    static inline CommandRegistry commands;
    static inline GtkDesktop* desktop = nullptr;
    StoreFixture fixture;
    DbState db = make_db_state(std::move(fixture.db));
    // The store itself; the lock stays free for the features' own saves.
    Database& db_store = **db->lock();
    WindowSideState state;
    std::unique_ptr<MainWindowFeatures> features;
};

TEST_F(WindowFeaturesGui, FirstStartAndSavedGeometryHeldInsideTheWorkArea) {
    start_run();
    EXPECT_TRUE(shows({{1436, 52}, {460, 680}})) << "the panel's first place";
    close_run();

    save([](Settings& s) {
        s.panel_width = 300, s.panel_height = 2000, s.panel_x = 5000, s.panel_y = -40;
    });
    start_run();
    EXPECT_TRUE(shows({{1468, 36}, {440, 960}})) << "size held to the limits, place to the area";
    close_run();

    save([](Settings& s) { s.window_mode = "capsule"; });
    start_run();
    EXPECT_TRUE(shows({{48, 970}, {280, 34}})) << "the capsule's first place";
}

TEST_F(WindowFeaturesGui, AMoveIsSavedAfterItsPauseAndRestoredAfterARestart) {
    start_run();
    ASSERT_TRUE(shows({{1436, 52}, {460, 680}}));
    spin_for(400ms);  // past the start's own moves

    // The user moves the window: another client moves it, as a window manager would.
    GtkWidget* widget = main_widget();
    ASSERT_NE(widget, nullptr);
    Display* d = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(widget));
    XMoveWindow(d, GDK_WINDOW_XID(gtk_widget_get_window(widget)), 600, 200);
    XFlush(d);
    const auto moved = std::chrono::steady_clock::now();
    // The save follows the 220 ms pause (measured and printed); the wait only ends a test that
    // never sees it, so a busy machine does not fail it.
    ASSERT_TRUE(spin_until([&] { return settings().panel_x == 600; }, 10s)) << "saved";
    const auto saved_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - moved);
    std::printf("move saved after %lld ms\n", static_cast<long long>(saved_ms.count()));
    EXPECT_GE(saved_ms.count(), 200) << "not before the 220 ms pause";
    EXPECT_EQ(settings().panel_y, 200);

    close_run();
    start_run();
    EXPECT_TRUE(shows({{600, 200}, {460, 680}}));
}

TEST_F(WindowFeaturesGui, ModeSwitchThereAndBackAndTheCollapsedTab) {
    start_run();
    ASSERT_TRUE(shows({{1436, 52}, {460, 680}}));

    // The time from the switch to the new shape on screen (measured, not checked).
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(features->apply_window_mode(store(), "capsule"), "capsule");
    ASSERT_TRUE(shows({{48, 970}, {280, 34}}));
    const auto mapped = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - asked);
    std::printf("mode switch to the capsule on screen: %.1f ms\n", mapped.count() / 1000.0);

    ASSERT_TRUE(features->apply_capsule_collapsed(store(), true, false));
    EXPECT_TRUE(shows({{0, 932}, {14, 96}})) << "a tab in the left edge";
    EXPECT_EQ(settings().capsule_dock_edge, "left");
    ASSERT_TRUE(features->apply_capsule_collapsed(store(), false, false));
    EXPECT_TRUE(shows({{2, 970}, {280, 34}}));

    ASSERT_EQ(features->apply_window_mode(store(), "panel"), "panel");
    EXPECT_TRUE(shows({{1436, 52}, {460, 680}})) << "back where the panel was";
    ASSERT_EQ(features->apply_window_mode(store(), "capsule"), "capsule");
    EXPECT_TRUE(shows({{2, 970}, {280, 34}})) << "and the capsule where it was left, docked";
}

TEST_F(WindowFeaturesGui, TwoLayoutRequestsInARowKeepTheCapsuleInPlace) {
    // A free capsule hovered just as its first-use hint leaves: the page asks for the toolbar's
    // room above with the hint's room below, and at once for the toolbar's room alone. The
    // second request comes before the window system has carried out the first one's move.
    save([](Settings& s) {
        s.window_mode = "capsule";
        s.capsule_x = 800, s.capsule_y = 500;
    });
    start_run();
    ASSERT_TRUE(shows({{800, 500}, {280, 34}}));
    ASSERT_EQ(features->apply_capsule_layout(store(), 0, 34), "top");
    ASSERT_TRUE(shows({{800, 500}, {280, 68}}));
    spin_for(400ms);  // past the layout's own move stamp, as a person's hover would be

    ASSERT_EQ(features->apply_capsule_layout(store(), 38, 34), "top");
    ASSERT_EQ(features->apply_capsule_layout(store(), 38, 0), "top");
    EXPECT_TRUE(shows({{800, 462}, {280, 72}})) << "the capsule's top stays at 500";
    EXPECT_EQ(**state.capsule_layout.lock(), 38);
    settle();
    EXPECT_TRUE(shows({{800, 462}, {280, 72}}));
}

TEST_F(WindowFeaturesGui, ClickThroughLetsAClickReachTheWindowBelow) {
    // A window below the capsule that counts the clicks it gets.
    GtkWidget* below = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(below), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(below), 600, 200);
    gtk_window_move(GTK_WINDOW(below), 0, 900);
    gtk_widget_add_events(below, GDK_BUTTON_PRESS_MASK);
    static int clicks = 0;
    clicks = 0;
    g_signal_connect(below, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                         ++clicks;
                         return TRUE;
                     }),
                     nullptr);
    gtk_widget_show_all(below);
    settle();

    save([](Settings& s) { s.window_mode = "capsule"; });
    start_run();  // mapped last: above the other window
    ASSERT_TRUE(shows({{48, 970}, {280, 34}}));

    Display* d = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    auto click_at = [&](int x, int y) {
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
        spin_for(300ms);
    };
    click_at(100, 985);
    EXPECT_EQ(clicks, 0) << "the capsule takes the click";
    ASSERT_EQ(features->set_click_through(true), true);
    click_at(100, 985);
    EXPECT_EQ(clicks, 1) << "through the capsule to the window below";
    ASSERT_EQ(features->set_click_through(false), false);
    click_at(100, 985);
    EXPECT_EQ(clicks, 1);
    gtk_widget_destroy(below);
}

}  // namespace
}  // namespace orvane
