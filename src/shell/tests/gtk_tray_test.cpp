// The real tray and away probe on a private X server and session bus: without any tray host
// the tray is built, retitled and clicked, and the main loop keeps running; in an XEmbed system
// tray from Debian (trayer) the icon docks, and clicks on it reach the handlers.
#include "shell/gtk/gtk_tray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "shell/gtk/x11_away_probe.h"
#include "shell/gtk/xembed_tray.h"
#include "shell/presentation.h"
#include "shell/tests/main_loop.h"
#include "shell/tests/shell_fixture.h"

// Last: Xlib defines macros (Status, None, Bool) that the headers above use as names.
#include <X11/Xlib.h>

namespace orvane {
namespace {

// Starts a program; its process id, or -1.
GPid spawn(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    GPid pid = -1;
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                G_SPAWN_STDOUT_TO_DEV_NULL),
                       nullptr, nullptr, &pid, &error)) {
        ADD_FAILURE() << "cannot start " << arguments[0] << ": " << error->message;
        g_error_free(error);
        return -1;
    }
    return pid;
}

// Runs xdotool with these arguments to its end while the main loop goes on.
void xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    GPid pid = spawn(arguments);
    if (pid < 0) return;
    int status = 0;
    ASSERT_TRUE(eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arguments[1];
    g_spawn_close_pid(pid);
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

TEST(GtkTrayTest, WithoutATrayHostTheWarningIsGivenAndTheLoopRunsOn) {
    ensure_gtk();
    ShellFixture f;
    auto backend = std::make_shared<GtkTrayBackend>();
    auto built = setup_tray(f.context, backend, f.settings());
    ASSERT_FALSE(built);
    EXPECT_THAT(built.error(), ::testing::StartsWith("build tray: no tray host: "));
    EXPECT_EQ(backend->host(), GtkTrayBackend::Host::xembed) << "kept ready for a tray to come";
    pump(std::chrono::milliseconds(500));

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
    EXPECT_FALSE(f.desktop.quit_code().has_value()) << "the application keeps running";
}

TEST(GtkTrayDeathTest, WithoutASessionBusOrATrayTheWarningSaysSoAndNothingElseIsPrinted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a fresh process, before anything has reached the session bus.
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
            ensure_gtk();
            ShellFixture f;
            auto built = setup_tray(f.context, std::make_shared<GtkTrayBackend>(), f.settings());
            if (built ||
                built.error().rfind("build tray: no tray host: no session bus (", 0) != 0) {
                std::fprintf(stderr, "unexpected: %s\n", built ? "built" : built.error().c_str());
                std::_Exit(1);
            }
            refresh_tray_menu(*f.context, std::nullopt, true, std::nullopt);
            pump(std::chrono::milliseconds(200));
            // No destructors run past _Exit: the child's folder goes now.
            std::filesystem::remove_all(f.dir.path());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("WARNING")));
}

TEST(GtkTrayTest, ACheckMarkSetInCodeRunsNoHandlerAndAClickDoes) {
    ensure_gtk();
    ShellFixture f;
    auto backend = std::make_shared<GtkTrayBackend>();
    (void)setup_tray(f.context, backend, f.settings());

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
    (void)setup_tray(f.context, backend, f.settings());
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

// trayer, an XEmbed system tray, on the test's display for one test.
class Trayer {
  public:
    Trayer() {
        m_pid = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                       "--height", "32", "--SetDockType", "false"});
    }
    ~Trayer() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        g_spawn_close_pid(m_pid);
        // Its selection goes with it; the next test starts without a tray.
        eventually([] { return !XembedTray::display_has_tray(); });
    }
    Trayer(const Trayer&) = delete;
    Trayer& operator=(const Trayer&) = delete;
    bool started() {
        return m_pid > 0 && eventually([] { return XembedTray::display_has_tray(); });
    }

  private:
    GPid m_pid = -1;
};

// The centre of a menu item on the screen, once its menu is shown.
std::pair<int, int> screen_centre(GtkWidget* item) {
    GtkWidget* top = gtk_widget_get_toplevel(item);
    GtkAllocation allocation;
    gtk_widget_get_allocation(item, &allocation);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(item, top, allocation.width / 2, allocation.height / 2, &x,
                                     &y);
    int origin_x = 0;
    int origin_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &origin_x, &origin_y);
    return {origin_x + x, origin_y + y};
}

TEST(XembedTrayTest, DocksInTheTrayAndAnswersTheMouseAsTheUserClicks) {
    ensure_gtk();
    Trayer trayer;
    ASSERT_TRUE(trayer.started());
    ShellFixture f;
    auto backend = std::make_shared<GtkTrayBackend>();
    auto built = setup_tray(f.context, backend, f.settings());
    ASSERT_TRUE(built) << built.error();
    EXPECT_EQ(backend->host(), GtkTrayBackend::Host::xembed);
    const XembedTray& icon = *backend->xembed();
    ASSERT_TRUE(eventually([&] { return icon.embedded() && icon.x11_window() != 0; }));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gchar* tooltip = gtk_status_icon_get_tooltip_text(icon.status_icon());
    EXPECT_STREQ(tooltip, "青屿待办 Velloran");
    g_free(tooltip);
    EXPECT_STREQ(gtk_status_icon_get_title(icon.status_icon()), "青屿待办 Velloran");
    EXPECT_NE(gtk_status_icon_get_pixbuf(icon.status_icon()), nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
    const std::string window = std::to_string(icon.x11_window());

    // Presentation do-not-disturb hid the panel: a left click brings it back and ends it.
    set_presentation_dnd(*f.context, true);
    f.take_events();
    ASSERT_FALSE(f.main_window->state().visible);
    xdotool({"mousemove", "--window", window, "8", "8", "click", "1"});
    ASSERT_TRUE(eventually([&] { return f.main_window->state().visible; }));
    EXPECT_FALSE(**f.state.presentation_dnd.lock());
    EXPECT_EQ(f.take_events(), (std::vector<std::string>{"presentation-dnd-changed false",
                                                         "window-mode-changed \"panel\""}));
    EXPECT_FALSE(gtk_widget_get_mapped(backend->menu_widget())) << "a left click opens no menu";
    pump(std::chrono::milliseconds(50));
    EXPECT_EQ(entries(*backend)[0].label, "收起为时间胶囊");

    // A right click opens the menu and nothing else.
    xdotool({"mousemove", "--window", window, "8", "8", "click", "3"});
    ASSERT_TRUE(eventually([&] { return gtk_widget_get_mapped(backend->menu_widget()) != 0; }));
    pump(std::chrono::milliseconds(200));
    EXPECT_TRUE(f.take_events().empty());
    EXPECT_TRUE(f.main_window->state().visible);

    // Its check item, clicked with the mouse, switches do-not-disturb on.
    auto [x, y] = screen_centre(entries(*backend)[3].widget);
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    ASSERT_TRUE(eventually([&] { return **f.state.presentation_dnd.lock(); }));
    EXPECT_FALSE(f.main_window->state().visible);
    EXPECT_EQ(f.take_events(), std::vector<std::string>{"presentation-dnd-changed true"});
    EXPECT_TRUE(eventually([&] { return !gtk_widget_get_mapped(backend->menu_widget()); }));
    EXPECT_TRUE(entries(*backend)[3].active);
}

TEST(XembedTrayTest, ATrayThatStartsLaterGetsTheIcon) {
    ensure_gtk();
    // The tray outlives the icon: an icon taken down after its tray is gone gets an X error.
    std::optional<Trayer> trayer;
    ShellFixture f;
    auto backend = std::make_shared<GtkTrayBackend>();
    ASSERT_FALSE(setup_tray(f.context, backend, f.settings()));
    trayer.emplace();
    ASSERT_TRUE(trayer->started());
    EXPECT_TRUE(eventually([&] { return backend->xembed()->embedded(); }));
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

// The probe learns that a locker owns its name from the bus's signal, which comes a moment after
// the name is taken; the watcher asks every 2 s, so a question or two without it is harmless.
bool answers_away(X11AwayProbe& probe, bool away) {
    return eventually([&] { return ask_away(probe) == away; });
}

TEST(X11AwayProbeTest, ALockedSessionCountsAsAway) {
    ensure_gtk();
    X11AwayProbe probe;
    EXPECT_FALSE(ask_away(probe)) << "no locker on the bus: present";
    FakeScreenLocker locker(true);
    EXPECT_TRUE(answers_away(probe, true));
    locker.set_active(false);
    EXPECT_FALSE(ask_away(probe));
}

// The probe asks only the lockers that own their names, and learns of each one that comes or
// goes from the bus: a locker started after the application still counts, and one that ended
// is no longer asked.
TEST(X11AwayProbeTest, ALockerThatComesLaterOrGoesIsFollowed) {
    ensure_gtk();
    X11AwayProbe probe;
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_FALSE(ask_away(probe)) << "no locker on the bus: present";
        pump(std::chrono::milliseconds(50));
    }
    {
        FakeScreenLocker locker(true);
        EXPECT_TRUE(answers_away(probe, true)) << "a locker started later is asked";
    }
    EXPECT_TRUE(answers_away(probe, false)) << "the locker is gone";
    FakeScreenLocker again(true);
    EXPECT_TRUE(answers_away(probe, true)) << "and is asked again once it is back";
}

TEST(X11AwayProbeTest, NoDisplayCountsAsPresent) {
    X11AwayProbe probe(":987");
    EXPECT_FALSE(probe.screen_saver_on());
}

}  // namespace
}  // namespace orvane
