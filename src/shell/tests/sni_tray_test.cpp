// The tray as a StatusNotifierItem on a private session bus, seen from a panel's side: the
// suite's own watcher takes the registration, and a host's connection reads the item's
// properties and menu, clicks the icon and the items, and follows the menu's updates.
#include "shell/gtk/sni_tray.h"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "shell/gtk/gtk_tray.h"
#include "shell/gtk/xembed_tray.h"
#include "shell/tests/main_loop.h"
#include "shell/tests/shell_fixture.h"
#include "shell/tests/sni_watcher.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A property value as text: strings as they are, booleans as true/false, numbers in decimal.
std::string text_of(GVariant* value) {
    // A boxed value is opened and read by the same function again, so a string comes out the same
    // at any depth of boxing. The inner value is a new reference and has to be released.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        std::string text = text_of(inner);
        g_variant_unref(inner);
        return text;
    }
    // Object paths share the string getter, which is how the item's Menu property reads as
    // "/MenuBar".
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
        g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
        return g_variant_get_string(value, nullptr);
    }
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
        return g_variant_get_boolean(value) ? "true" : "false";
    }
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) {
        return std::to_string(g_variant_get_int32(value));
    }
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
        return std::to_string(g_variant_get_uint32(value));
    }
    // Anything else, such as an array or a tuple, is printed in GVariant's text form without type
    // marks. The printed text belongs to the caller, so it is copied and freed.
    gchar* printed = g_variant_print(value, FALSE);
    std::string text = printed;
    g_free(printed);
    return text;
}

using Properties = std::map<std::string, std::string>;

// Borrows the dictionary and leaves its reference to the caller. An empty dictionary gives an
// empty map.
Properties properties_of(GVariant* dictionary) {
    Properties found;
    GVariantIter iter;
    g_variant_iter_init(&iter, dictionary);
    const char* key = nullptr;
    GVariant* value = nullptr;
    // The key only points into the dictionary, but each value is a new reference that must be
    // released in every round.
    while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
        found[key] = text_of(value);
        g_variant_unref(value);
    }
    return found;
}

// One entry of the menu tree. A node with its default values is also what a failed layout call
// returns.
struct MenuNode {
    int id = 0;
    Properties properties;
    std::vector<MenuNode> children;
};

MenuNode node_of(GVariant* layout) {
    MenuNode node;
    GVariant* properties = nullptr;
    GVariantIter* children = nullptr;
    // The @ keeps the properties as one value with its own reference, while av allocates an
    // iterator; both have to be freed by hand.
    g_variant_get(layout, "(i@a{sv}av)", &node.id, &properties, &children);
    node.properties = properties_of(properties);
    g_variant_unref(properties);
    GVariant* child = nullptr;
    // The children come boxed, because a D-Bus signature cannot describe a type that contains
    // itself. The v format opens the box, so the child has the same shape as its parent and can be
    // read by recursion.
    while (g_variant_iter_next(children, "v", &child)) {
        node.children.push_back(node_of(child));
        g_variant_unref(child);
    }
    g_variant_iter_free(children);
    return node;
}

// A panel's connection to the bus: calls made and signals heard while this thread's loop runs.
class Host {
  public:
    // Opens a connection of its own to the session bus, not the process's shared one, so the tray
    // sees the host as a separate client, as it would a panel.
    Host() {
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        m_bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(address);
    }
    ~Host() {
        // The subscription goes first, since its callback writes into this object.
        if (m_updates_signal != 0) g_dbus_connection_signal_unsubscribe(m_bus, m_updates_signal);
        for (GVariant* update : m_updates) g_variant_unref(update);
        g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
        g_object_unref(m_bus);
    }
    // The signal callback holds this object's address, and the connection and updates are released
    // once by the destructor, so a copy would break both.
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The reply, or null with `error` set.
    GVariant* call(const std::string& service, const char* path, const char* interface,
                   const char* method, GVariant* parameters, std::string* error = nullptr) {
        // Lives on the stack of this call, where the callback leaves the reply or the error for
        // the wait below to find.
        struct Pending {
            bool done = false;
            GVariant* reply = nullptr;
            std::string error;
        } pending;
        // The call must not block: the tray answers from the loop of this same thread, so a
        // synchronous call would keep the answer from ever being made.
        g_dbus_connection_call(
            m_bus, service.c_str(), path, interface, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* pending = static_cast<Pending*>(data);
                GError* failure = nullptr;
                pending->reply =
                    g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure);
                // On failure the reply is null, and only the message is kept.
                if (failure != nullptr) {
                    pending->error = failure->message;
                    g_error_free(failure);
                }
                pending->done = true;
            },
            &pending);
        // Waiting runs the loop, which lets the tray handle the call and then delivers the reply.
        EXPECT_TRUE(eventually([&] { return pending.done; })) << method << " got no answer";
        if (error != nullptr) *error = pending.error;
        // A caller that passes no error string expects success, so a D-Bus error fails the test.
        // One that passes it checks the text itself. The reply belongs to the caller in both
        // cases.
        EXPECT_TRUE(error != nullptr || pending.error.empty()) << method << ": " << pending.error;
        return pending.reply;
    }

    // GetAll answers with a tuple holding one dictionary, hence child 0. A failed call gives an
    // empty map, and the tests' at() then throws.
    Properties item_properties(const std::string& service) {
        GVariant* reply = call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                               "GetAll", g_variant_new("(s)", "org.kde.StatusNotifierItem"));
        if (reply == nullptr) return {};
        GVariant* all = g_variant_get_child_value(reply, 0);
        Properties found = properties_of(all);
        g_variant_unref(all);
        g_variant_unref(reply);
        return found;
    }

    // The property arrives boxed in a tuple. The value is returned without its box, and the caller
    // has to release it.
    GVariant* item_property(const std::string& service, const char* name) {
        GVariant* reply = call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                               "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
        if (reply == nullptr) return nullptr;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return value;
    }

    // Parent 0 is the root, a depth of -1 asks for all levels, and an empty list of names asks for
    // all properties.
    MenuNode layout(const std::string& service, int parent = 0, int depth = -1,
                    std::vector<const char*> names = {}) {
        // The list is passed as a C string array, which needs a null at its end; with no names,
        // that null is all it holds.
        names.push_back(nullptr);
        GVariant* reply =
            call(service, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                 g_variant_new("(ii^as)", parent, depth, const_cast<char**>(names.data())));
        if (reply == nullptr) return {};
        guint32 revision = 0;
        GVariant* layout = nullptr;
        g_variant_get(reply, "(u@(ia{sv}av))", &revision, &layout);
        MenuNode node = node_of(layout);
        g_variant_unref(layout);
        g_variant_unref(reply);
        return node;
    }

    // Returns after the tray has answered. The tests can check the handler's effects at once, but
    // changes to the menu may need the loop to run a little longer.
    void click(const std::string& service, int id) {
        GVariant* reply = call(service, "/MenuBar", "com.canonical.dbusmenu", "Event",
                               g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
        if (reply != nullptr) g_variant_unref(reply);
    }

    // This is the call a panel makes for a left click. The two numbers are the screen position it
    // passes along.
    void activate(const std::string& service) {
        GVariant* reply = call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                               "Activate", g_variant_new("(ii)", 10, 10));
        if (reply != nullptr) g_variant_unref(reply);
    }

    // Hears the menu's ItemsPropertiesUpdated from then on.
    void follow_menu(const std::string& service) {
        // The callback runs on this thread, and only while its loop runs, so updates collect
        // during call, pump or eventually.
        m_updates_signal = g_dbus_connection_signal_subscribe(
            m_bus, service.c_str(), "com.canonical.dbusmenu", "ItemsPropertiesUpdated", "/MenuBar",
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, gpointer data) {
                // The parameters are only lent to the callback, so a reference is taken to keep
                // them until they are read or the host ends.
                static_cast<Host*>(data)->m_updates.push_back(g_variant_ref(parameters));
            },
            this, nullptr);
        // The match rule reaches the bus before anything is sent.
        GVariant* ping = call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "GetId", nullptr);
        if (ping != nullptr) g_variant_unref(ping);
    }

    // The updates heard so far, each as "id: property=value …", and forgotten.
    std::vector<std::vector<std::string>> take_updates() {
        std::vector<std::vector<std::string>> taken;
        for (GVariant* update : m_updates) {
            std::vector<std::string> items;
            GVariantIter* changed = nullptr;
            // The signal carries two lists, the changed properties and the removed ones. The null
            // skips the second.
            g_variant_get(update, "(a(ia{sv})a(ias))", &changed, nullptr);
            gint32 id = 0;
            GVariant* properties = nullptr;
            while (g_variant_iter_next(changed, "(i@a{sv})", &id, &properties)) {
                std::string line = std::to_string(id) + ":";
                // The map gives the properties in the order of their names, so a line reads the
                // same whatever order was sent, as in "4: label=… toggle-state=1".
                for (const auto& [key, value] : properties_of(properties)) {
                    line += " " + key + "=" + value;
                }
                items.push_back(line);
                g_variant_unref(properties);
            }
            g_variant_iter_free(changed);
            // One inner list per signal, so a test can tell one update with four items from four
            // updates with one.
            taken.push_back(items);
            g_variant_unref(update);
        }
        // The references were released in the loop above; leaving the pointers in would make the
        // destructor release them again.
        m_updates.clear();
        return taken;
    }

  private:
    GDBusConnection* m_bus = nullptr;
    guint m_updates_signal = 0;
    // Holds one reference for each signal heard and not yet taken.
    std::vector<GVariant*> m_updates;
};

// Joins the shell fixture to the real GTK tray backend and a host on the bus. Each test brings its
// own watcher, because whether and when one is there is what several of them are about.
struct SniTrayTest : ::testing::Test {
    void SetUp() override { ensure_gtk(); }

    // Builds the tray and waits until the watcher has its registration.
    void build(TestStatusNotifierWatcher& watcher) {
        auto built = setup_tray(f.context, backend, f.settings());
        ASSERT_TRUE(built) << built.error();
        ASSERT_TRUE(eventually([&] { return !watcher.items().empty(); }));
        // The name is learnt from the watcher, as a panel would learn it, and then compared with
        // the one the backend reports.
        service = watcher.items().front();
        ASSERT_EQ(service, backend->status_notifier()->service());
    }

    // Shows a separator as "-". Every other item must have a label, since at() throws for a
    // missing one.
    std::vector<std::string> labels(const MenuNode& root) {
        std::vector<std::string> found;
        for (const auto& child : root.children) {
            auto type = child.properties.find("type");
            found.push_back(type != child.properties.end() && type->second == "separator"
                                ? "-"
                                : child.properties.at("label"));
        }
        return found;
    }

    ShellFixture f;
    std::shared_ptr<GtkTrayBackend> backend = std::make_shared<GtkTrayBackend>();
    Host host;
    std::string service;
};

TEST_F(SniTrayTest, RegistersWithTheWatcherAndShowsTheApplicationsIconAndTooltip) {
    TestStatusNotifierWatcher watcher;
    // The watcher is up before the tray is built, so the item can register during the set-up.
    ASSERT_TRUE(watcher.start());
    build(watcher);
    EXPECT_THAT(service, StartsWith("org.kde.StatusNotifierItem-"));
    EXPECT_EQ(backend->host(), GtkTrayBackend::Host::status_notifier);
    EXPECT_FALSE(backend->xembed()->visible()) << "one icon, not two";

    const Properties item = host.item_properties(service);
    EXPECT_EQ(item.at("Id"), "main-tray");
    EXPECT_EQ(item.at("Title"), "青屿待办 Velloran");
    EXPECT_EQ(item.at("Status"), "Active");
    EXPECT_EQ(item.at("Category"), "ApplicationStatus");
    EXPECT_EQ(item.at("ItemIsMenu"), "false") << "a left click is ours, not the menu's";
    EXPECT_EQ(item.at("Menu"), "/MenuBar");

    GVariant* tooltip = host.item_property(service, "ToolTip");
    ASSERT_NE(tooltip, nullptr);
    const char* title = nullptr;
    const char* description = nullptr;
    // The nulls skip the icon name and the pixmaps. Both strings point into the tooltip, so it may
    // be released only after they have been compared.
    g_variant_get(tooltip, "(&sa(iiay)&s&s)", nullptr, nullptr, &title, &description);
    EXPECT_STREQ(title, "青屿待办 Velloran");
    EXPECT_STREQ(description, "");
    g_variant_unref(tooltip);

    // The application's icon in the sizes panels use, ARGB with some opaque pixels.
    GVariant* pixmaps = host.item_property(service, "IconPixmap");
    ASSERT_NE(pixmaps, nullptr);
    std::vector<int> sizes;
    GVariantIter iter;
    g_variant_iter_init(&iter, pixmaps);
    gint32 width = 0;
    gint32 height = 0;
    GVariant* bytes = nullptr;
    while (g_variant_iter_next(&iter, "(ii@ay)", &width, &height, &bytes)) {
        EXPECT_EQ(width, height);
        gsize length = 0;
        const auto* data = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &length, 1));
        // Four bytes for each pixel: the 16 px icon has 16 * 16 * 4 = 1024 bytes.
        EXPECT_EQ(length, static_cast<gsize>(width) * height * 4);
        bool opaque = false;
        // The alpha value is the first of each four bytes, so the loop steps by 4 and looks for a
        // fully opaque one.
        for (gsize i = 0; i < length; i += 4) opaque = opaque || data[i] == 0xff;
        EXPECT_TRUE(opaque) << width << " px";
        sizes.push_back(width);
        // The pixel data belongs to this value, so it is released after the scan.
        g_variant_unref(bytes);
    }
    g_variant_unref(pixmaps);
    EXPECT_THAT(sizes, ElementsAre(16, 22, 24, 32, 48, 64, 128));
}

TEST_F(SniTrayTest, TheMenuLayoutAsAHostReadsIt) {
    TestStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start());
    // Saved before the tray is built, because the label takes the shortcut from the settings. The
    // stored form appears in the menu as Ctrl+Shift+K.
    f.save([](Settings& s) { s.shortcut_quick_capture = "CommandOrControl+Shift+KeyK"; });
    build(watcher);

    const MenuNode root = host.layout(service);
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties.at("children-display"), "submenu");
    EXPECT_THAT(labels(root), ElementsAre("收起为时间胶囊", "极速录入 (Ctrl+Shift+K)", "-",
                                          "投屏免打扰", "-", "退出青屿待办"));
    // Stops the test here if the count is off, as the checks below index the children directly.
    ASSERT_EQ(root.children.size(), 6u);
    for (std::size_t i = 0; i < root.children.size(); ++i) {
        // The ids follow the position from 1, and separators count too. That makes do-not-disturb
        // 4 and quit 6, the numbers the tests click.
        EXPECT_EQ(root.children[i].id, static_cast<int>(i) + 1);
        EXPECT_TRUE(root.children[i].children.empty());
    }
    const Properties& dnd = root.children[3].properties;
    EXPECT_EQ(dnd.at("toggle-type"), "checkmark");
    EXPECT_EQ(dnd.at("toggle-state"), "0");
    EXPECT_EQ(dnd.at("enabled"), "true");
    // Only a checkable item has toggle properties; a plain one leaves them out and does not send
    // an empty value.
    EXPECT_EQ(root.children[0].properties.count("toggle-type"), 0u);

    // A depth of 0 gives the root alone, a chosen property list only those properties.
    EXPECT_TRUE(host.layout(service, 0, 0).children.empty());
    // Asks for the tree below item 6, so the root of this answer is the quit item itself.
    const MenuNode quit = host.layout(service, 6, -1, {"label"});
    EXPECT_EQ(quit.properties, (Properties{{"label", "退出青屿待办"}}));

    // Asks for chosen items without the tree: the answer pairs each of the ids 1 and 4 with the
    // one property named.
    GVariant* group = host.call(
        service, "/MenuBar", "com.canonical.dbusmenu", "GetGroupProperties",
        g_variant_new("(@ai^as)",
                      g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, std::array{1, 4}.data(), 2,
                                                sizeof(gint32)),
                      std::array<const char*, 2>{"label", nullptr}.data()));
    ASSERT_NE(group, nullptr);
    gchar* printed = g_variant_print(group, FALSE);
    EXPECT_STREQ(printed,
                 "([(1, {'label': <'收起为时间胶囊'>}), (4, {'label': <'投屏免打扰'>})],)");
    g_free(printed);
    g_variant_unref(group);

    // Passing the string tells call that an error is expected here, so the refusal does not fail
    // the test by itself.
    std::string error;
    EXPECT_EQ(host.call(service, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                        g_variant_new("(ii@as)", 9, -1, g_variant_new_strv(nullptr, 0)), &error),
              nullptr);
    EXPECT_THAT(error, HasSubstr("no menu item with the id 9"));

    GVariant* version = host.call(service, "/MenuBar", "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", "com.canonical.dbusmenu", "Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(text_of(g_variant_get_child_value(version, 0)), "3");
    g_variant_unref(version);
}

TEST_F(SniTrayTest, ClicksReachTheHandlersAndTheMenuFollows) {
    TestStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start());
    build(watcher);
    // Subscribed before the first click. The later layout calls do not depend on it, as they ask
    // the tray for its present state.
    host.follow_menu(service);

    // Presentation do-not-disturb from the menu: the window goes, the check mark and the
    // primary item follow in one update.
    host.click(service, 4);
    // The click waits for its answer, so the flag and the window can be checked without running
    // the loop again.
    EXPECT_TRUE(**f.state.presentation_dnd.lock());
    EXPECT_FALSE(f.main_window->state().visible);
    EXPECT_EQ(f.take_events(), std::vector<std::string>{"presentation-dnd-changed true"});
    // Gives the refresh of the menu time to run before the layout is read.
    pump(std::chrono::milliseconds(50));
    EXPECT_EQ(host.layout(service).children[3].properties.at("toggle-state"), "1");
    EXPECT_EQ(host.layout(service).children[0].properties.at("label"), "打开青屿待办主面板");

    // A left click on the icon brings the panel back and ends do-not-disturb.
    host.activate(service);
    EXPECT_FALSE(**f.state.presentation_dnd.lock());
    EXPECT_TRUE(f.main_window->state().visible);
    // As with the mode shortcut, the end of do-not-disturb is announced first and the panel after
    // it.
    EXPECT_EQ(f.take_events(), (std::vector<std::string>{"presentation-dnd-changed false",
                                                         "window-mode-changed \"panel\""}));
    pump(std::chrono::milliseconds(50));
    EXPECT_EQ(host.layout(service).children[3].properties.at("toggle-state"), "0");

    // The primary item with the panel visible collapses it to the capsule.
    host.click(service, 1);
    EXPECT_EQ(f.settings().window_mode, "capsule");
    pump(std::chrono::milliseconds(50));
    // In capsule mode the same item offers the way back to the panel.
    EXPECT_EQ(host.layout(service).children[0].properties.at("label"), "展开主面板");

    // Events that are not clicks, and clicks on separators, do nothing.
    f.take_events();
    // Four events in one call: a click on the separator 3, a hover over 4, the opening of the
    // root, and a click on 42, which does not exist.
    GVariant* errors = host.call(
        service, "/MenuBar", "com.canonical.dbusmenu", "EventGroup",
        g_variant_new_parsed("([(3, 'clicked', <0>, uint32 0), (4, 'hovered', <0>, uint32 0),"
                             " (0, 'opened', <0>, uint32 0), (42, 'clicked', <0>, uint32 0)],)"));
    ASSERT_NE(errors, nullptr);
    gchar* printed = g_variant_print(errors, FALSE);
    EXPECT_STREQ(printed, "([42],)") << "only the unknown id is an error";
    g_free(printed);
    g_variant_unref(errors);
    EXPECT_TRUE(f.take_events().empty());
    // Item 4 was only hovered over; had that counted as a click, the flag would be on.
    EXPECT_FALSE(**f.state.presentation_dnd.lock());

    // Quit from the host's menu.
    host.click(service, 6);
    EXPECT_EQ(f.desktop.quit_code(), 0);
}

TEST_F(SniTrayTest, ARefreshSendsOneUpdateWithWhatChanged) {
    TestStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start());
    build(watcher);
    host.follow_menu(service);

    // Saving alone does not touch the menu; the refresh below picks up the new language.
    f.save([](Settings& s) { s.language = "en"; });
    // From a command's thread, as a settings save does.
    std::thread worker(
        [&] { refresh_tray_menu(*f.context, std::nullopt, true, std::string("Alt+Q")); });
    // This thread's loop stands still during the join, so the refresh must return without waiting
    // for it. The menu changes only once the loop runs again.
    worker.join();
    std::vector<std::vector<std::string>> updates;
    // Collects across rounds, since take_updates forgets what it returns.
    ASSERT_TRUE(eventually([&] {
        for (auto& update : host.take_updates()) updates.push_back(update);
        return !updates.empty();
    }));
    // Runs the loop a little longer, so a second update would be caught as well.
    pump(std::chrono::milliseconds(100));
    for (auto& update : host.take_updates()) updates.push_back(update);
    // The single outer entry is the single signal. It names items 1, 2, 4 and 6; the separators 3
    // and 5 have nothing that changed.
    EXPECT_THAT(updates,
                ElementsAre(ElementsAre("1: label=Open Velloran", "2: label=Quick Capture (Alt+Q)",
                                        "4: label=Presentation DND toggle-state=1",
                                        "6: label=Quit Velloran")));

    // The same refresh again changes nothing and says nothing.
    refresh_tray_menu(*f.context, std::nullopt, true, std::string("Alt+Q"));
    // An update that should not come cannot be waited for, so the loop runs for a set time before
    // the check.
    pump(std::chrono::milliseconds(100));
    EXPECT_TRUE(host.take_updates().empty());
    // The items keep their order and the separators their places, as a refresh changes properties
    // only.
    EXPECT_THAT(labels(host.layout(service)),
                ElementsAre("Open Velloran", "Quick Capture (Alt+Q)", "-", "Presentation DND", "-",
                            "Quit Velloran"));
}

TEST_F(SniTrayTest, APanelThatRestartsGetsTheIconBackAndTheTrayFallsBackMeanwhile) {
    TestStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start());
    build(watcher);

    // Takes the watcher off the bus, as a panel that ends would.
    watcher.stop();
    ASSERT_TRUE(eventually([&] { return backend->host() == GtkTrayBackend::Host::xembed; }))
        << "without a watcher the XEmbed icon stands in";

    // The same watcher starts again with nothing done on the tray's side, so the backend has to
    // notice it by itself.
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(eventually([&] { return watcher.items().size() == 1; })) << "registered again";
    // The item returns under the name it had before, so the service kept from build is still good
    // for the click below.
    EXPECT_EQ(watcher.items().front(), service);
    ASSERT_TRUE(
        eventually([&] { return backend->host() == GtkTrayBackend::Host::status_notifier; }));
    EXPECT_FALSE(backend->xembed()->visible());

    // And it still answers a click.
    (void)f.main_window->hide();
    host.activate(service);
    EXPECT_TRUE(f.main_window->state().visible);
}

TEST_F(SniTrayTest, AWatcherWithoutAHostLeavesTheIconToTheXembedTrayUntilOneComes) {
    // The watcher runs and takes items, but reports that no host is there to show them.
    TestStatusNotifierWatcher watcher(false);
    ASSERT_TRUE(watcher.start());
    // The registration goes through even so; that alone must not hide the other icon.
    build(watcher);
    ASSERT_TRUE(eventually([&] { return backend->host() == GtkTrayBackend::Host::xembed; }));

    // The item is registered already, so the news of a host is enough for the icon to change over.
    watcher.set_host_registered(true);
    ASSERT_TRUE(
        eventually([&] { return backend->host() == GtkTrayBackend::Host::status_notifier; }));
    EXPECT_FALSE(backend->xembed()->visible());
}

TEST_F(SniTrayTest, AWatcherThatRefusesTheItemLeavesTheIconToTheXembedTray) {
    TestStatusNotifierWatcher watcher;
    // Set before the start, so that the first registration is already turned away.
    watcher.refuse_items();
    ASSERT_TRUE(watcher.start());
    ::testing::internal::CaptureStderr();
    // The set-up succeeds because it found a watcher. The refusal becomes known only later, as a
    // warning.
    ASSERT_TRUE(setup_tray(f.context, backend, f.settings())) << "the watcher was there";
    EXPECT_TRUE(eventually([&] { return backend->host() == GtkTrayBackend::Host::xembed; }));
    // Read only after the change to the other tray, which gives the refusal time to arrive.
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                HasSubstr("Tray setup warning: register with the StatusNotifierWatcher: "
                          "GDBus.Error:org.freedesktop.DBus.Error.Failed: no room for more items"));
}

TEST_F(SniTrayTest, WithNoTrayAtStartTheWarningIsGivenAndTheIconAppearsWithTheWatcher) {
    auto built = setup_tray(f.context, backend, f.settings());
    // The set-up reports an error, but the backend goes on looking for a host, as the rest of the
    // test shows.
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(),
              "build tray: no tray host: no StatusNotifierWatcher on the session bus and no XEmbed "
              "system tray on the display; the icon appears when either starts");
    // The menu is there all the same and is kept up to date.
    refresh_tray_menu(*f.context, std::string("capsule"), std::nullopt, std::nullopt);

    TestStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start());
    // Nothing is set up a second time; the item registers by itself once the watcher appears.
    ASSERT_TRUE(eventually([&] { return watcher.items().size() == 1; }));
    service = watcher.items().front();
    ASSERT_TRUE(
        eventually([&] { return backend->host() == GtkTrayBackend::Host::status_notifier; }));
    // This label comes from the refresh to capsule made when no host was there, so the host reads
    // the menu as it is now and not as it was built.
    EXPECT_EQ(host.layout(service).children[0].properties.at("label"), "展开主面板");
}

TEST_F(SniTrayTest, AHostWithoutAMenuOfItsOwnAsksForOurs) {
    TestStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start());
    build(watcher);
    // A panel that does not draw the menu itself makes this call with a screen position, and the
    // backend has to show its own GTK menu.
    GVariant* reply = host.call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                "ContextMenu", g_variant_new("(ii)", 200, 100));
    if (reply != nullptr) g_variant_unref(reply);
    // The menu may appear after the call has been answered, so its mapping is waited for.
    ASSERT_TRUE(eventually([&] { return gtk_widget_get_mapped(backend->menu_widget()) != 0; }));
    EXPECT_TRUE(f.main_window->state().visible);
    EXPECT_TRUE(f.take_events().empty()) << "opening the menu runs no item";
    // Closes the menu, so it does not stay open once the test is over.
    gtk_menu_popdown(GTK_MENU(backend->menu_widget()));
}

}  // namespace
}  // namespace orvane
