// The real tray and away probe on a private X server and session bus without a tray host:
// the tray is built, retitled and clicked, and the main loop keeps running.
#include "shell/gtk/gtk_tray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "shell/gtk/x11_away_probe.h"
#include "shell/tests/shell_fixture.h"

// Last: Xlib defines macros (Status, None, Bool) that the headers above use as names.
#include <X11/Xlib.h>

namespace orvane {
namespace {

// A runtime folder of the test's own, so the tray's icon file lands there.
const std::filesystem::path& runtime_dir() {
    static const TempDir dir;
    static const bool set = ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1) == 0;
    (void)set;
    return dir.path();
}

// GTK on this thread, which owns the default main context as the running main loop would.
void ensure_gtk() {
    runtime_dir();
    static const bool ready = gtk_init_check(nullptr, nullptr) && g_main_context_acquire(nullptr);
    ASSERT_TRUE(ready) << "no display";
}

// Runs the main loop for a while, as the application would between events.
void pump(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

struct MenuEntry {
    std::string label;
    bool is_check = false;
    bool active = false;
    GtkWidget* widget = nullptr;
};

std::vector<MenuEntry> entries(GtkTrayBackend& backend) {
    std::vector<MenuEntry> found;
    GList* children = gtk_container_get_children(GTK_CONTAINER(backend.menu_widget()));
    for (GList* node = children; node != nullptr; node = node->next) {
        GtkWidget* widget = GTK_WIDGET(node->data);
        MenuEntry entry;
        entry.widget = widget;
        if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
            entry.label = "-";
        } else {
            const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
            entry.label = label != nullptr ? label : "";
        }
        if (GTK_IS_CHECK_MENU_ITEM(widget)) {
            entry.is_check = true;
            entry.active = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget));
        }
        found.push_back(entry);
    }
    g_list_free(children);
    return found;
}

TEST(GtkTrayTest, StartsWithoutATrayHostAndTheLoopRunsOn) {
    ensure_gtk();
    ShellFixture f;
    auto backend = std::make_shared<GtkTrayBackend>();
    auto built = setup_tray(f.context, backend, f.settings());
    ASSERT_TRUE(built) << built.error();
    ASSERT_NE(backend->indicator(), nullptr);
    pump(std::chrono::milliseconds(1500));

    auto menu = entries(*backend);
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[0].label, "收起为时间胶囊");
    EXPECT_EQ(menu[1].label, "极速录入 (Alt+Space)");
    EXPECT_EQ(menu[2].label, "-");
    EXPECT_EQ(menu[3].label, "投屏免打扰");
    EXPECT_TRUE(menu[3].is_check);
    EXPECT_FALSE(menu[3].active);
    EXPECT_EQ(menu[4].label, "-");
    EXPECT_EQ(menu[5].label, "退出青屿待办");
    EXPECT_EQ(std::string(app_indicator_get_title(backend->indicator())), "青屿待办 Velloran");
    EXPECT_EQ(app_indicator_get_secondary_activate_target(backend->indicator()), menu[0].widget);
    // The application's own icon, written where the desktop can load it.
    const std::filesystem::path icon = app_indicator_get_icon(backend->indicator());
    EXPECT_EQ(icon, runtime_dir() / "orvane" / "orvane-tray.png");
    EXPECT_GT(std::filesystem::file_size(icon), 100u);
    EXPECT_FALSE(f.desktop.quit_code().has_value()) << "the application keeps running";
}

TEST(GtkTrayDeathTest, WithoutASessionBusTheTrayDoesNotStartAndPrintsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a fresh process, before anything has reached the session bus.
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
            ensure_gtk();
            ShellFixture f;
            auto built = setup_tray(f.context, std::make_shared<GtkTrayBackend>(), f.settings());
            if (built || built.error().rfind("build tray: no session bus: ", 0) != 0) {
                std::fprintf(stderr, "unexpected: %s\n", built ? "built" : built.error().c_str());
                std::_Exit(1);
            }
            refresh_tray_menu(*f.context, std::nullopt, true, std::nullopt);
            pump(std::chrono::milliseconds(200));
            // No destructors run past _Exit: the child's folders go now.
            std::filesystem::remove_all(f.dir.path());
            std::filesystem::remove_all(runtime_dir());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("WARNING")));
}

TEST(GtkTrayTest, ACheckMarkSetInCodeRunsNoHandlerAndAClickDoes) {
    ensure_gtk();
    ShellFixture f;
    auto backend = std::make_shared<GtkTrayBackend>();
    ASSERT_TRUE(setup_tray(f.context, backend, f.settings()));

    refresh_tray_menu(*f.context, std::nullopt, true, std::nullopt);
    pump(std::chrono::milliseconds(50));
    EXPECT_TRUE(entries(*backend)[3].active);
    EXPECT_EQ(entries(*backend)[0].label, "打开青屿待办主面板");
    EXPECT_TRUE(f.main_window->state().visible) << "the item's own handler did not run";
    EXPECT_TRUE(f.take_events().empty());

    refresh_tray_menu(*f.context, std::nullopt, false, std::nullopt);
    pump(std::chrono::milliseconds(50));
    ASSERT_FALSE(entries(*backend)[3].active);

    // The user's click: do-not-disturb goes on and the mark follows.
    gtk_menu_item_activate(GTK_MENU_ITEM(entries(*backend)[3].widget));
    pump(std::chrono::milliseconds(50));
    EXPECT_TRUE(**f.state.presentation_dnd.lock());
    EXPECT_FALSE(f.main_window->state().visible);
    EXPECT_EQ(f.take_events(), std::vector<std::string>{"presentation-dnd-changed true"});
    EXPECT_TRUE(entries(*backend)[3].active);
}

TEST(GtkTrayTest, RetitledFromAnotherThread) {
    ensure_gtk();
    ShellFixture f;
    auto backend = std::make_shared<GtkTrayBackend>();
    ASSERT_TRUE(setup_tray(f.context, backend, f.settings()));
    f.save([](Settings& s) { s.language = "en"; });
    std::thread worker([&] {
        refresh_tray_menu(*f.context, std::string("capsule"), std::nullopt, std::string("Alt+Q"));
    });
    pump(std::chrono::milliseconds(100));
    worker.join();
    pump(std::chrono::milliseconds(100));
    auto menu = entries(*backend);
    EXPECT_EQ(menu[0].label, "Expand Panel");
    EXPECT_EQ(menu[1].label, "Quick Capture (Alt+Q)");
    EXPECT_EQ(menu[5].label, "Quit Velloran");
}

TEST(X11AwayProbeTest, TheScreenSaverCountsAsAway) {
    X11AwayProbe probe;
    EXPECT_FALSE(probe.is_user_away());

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XForceScreenSaver(display, ScreenSaverActive);
    XSync(display, False);
    bool away = false;
    for (int i = 0; i < 50 && !away; ++i) {
        away = probe.is_user_away();
        if (!away) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(away);

    XForceScreenSaver(display, ScreenSaverReset);
    XSync(display, False);
    bool back = false;
    for (int i = 0; i < 50 && !back; ++i) {
        back = !probe.is_user_away();
        if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(back);
    XCloseDisplay(display);
}

// A screen locker on the session bus answering GetActive with `active`.
class FakeScreenLocker {
  public:
    explicit FakeScreenLocker(bool active) : m_active(active) {
        static const char* kInterface =
            "<node><interface name='org.freedesktop.ScreenSaver'>"
            "<method name='GetActive'><arg type='b' direction='out'/></method>"
            "</interface></node>";
        m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        m_info = g_dbus_node_info_new_for_xml(kInterface, nullptr);
        static const GDBusInterfaceVTable kVtable = {
            &FakeScreenLocker::on_call, nullptr, nullptr, {}};
        m_object = g_dbus_connection_register_object(m_bus, "/org/freedesktop/ScreenSaver",
                                                     m_info->interfaces[0], &kVtable, this, nullptr,
                                                     nullptr);
        m_name = g_bus_own_name_on_connection(m_bus, "org.freedesktop.ScreenSaver",
                                              G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                              nullptr, nullptr);
        pump(std::chrono::milliseconds(200));
    }
    ~FakeScreenLocker() {
        g_bus_unown_name(m_name);
        g_dbus_connection_unregister_object(m_bus, m_object);
        g_dbus_node_info_unref(m_info);
        g_object_unref(m_bus);
    }
    void set_active(bool active) { m_active = active; }

  private:
    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
        g_dbus_method_invocation_return_value(
            invocation,
            g_variant_new("(b)", static_cast<FakeScreenLocker*>(self)->m_active.load()));
    }

    std::atomic<bool> m_active;
    GDBusConnection* m_bus = nullptr;
    GDBusNodeInfo* m_info = nullptr;
    guint m_object = 0;
    guint m_name = 0;
};

// Asks the probe on a thread of its own, as the watcher does, while this thread serves the bus.
bool ask_away(X11AwayProbe& probe) {
    std::atomic<bool> done{false};
    bool away = false;
    std::thread asker([&] {
        away = probe.is_user_away();
        done = true;
    });
    while (!done) pump(std::chrono::milliseconds(10));
    asker.join();
    return away;
}

TEST(X11AwayProbeTest, ALockedSessionCountsAsAway) {
    ensure_gtk();
    X11AwayProbe probe;
    EXPECT_FALSE(ask_away(probe)) << "no locker on the bus: present";
    FakeScreenLocker locker(true);
    EXPECT_TRUE(ask_away(probe));
    locker.set_active(false);
    EXPECT_FALSE(ask_away(probe));
}

TEST(X11AwayProbeTest, NoDisplayCountsAsPresent) {
    X11AwayProbe probe(":987");
    EXPECT_FALSE(probe.screen_saver_on());
}

}  // namespace
}  // namespace orvane
