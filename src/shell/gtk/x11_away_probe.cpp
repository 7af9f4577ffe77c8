// The away question on X11: the screen saver extension and the session's lock state.
#include "shell/gtk/x11_away_probe.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gio/gio.h>

#include <string>

#include "common/callback_guard.h"

namespace orvane {

namespace {

// A bus call answers within this time or counts as no answer; the watcher ticks every 2 s.
constexpr int kBusTimeoutMs = 500;

// One boolean out of a bus call's answer, false when the call fails or answers otherwise.
bool call_for_boolean(GDBusConnection* bus, const char* name, const char* path,
                      const char* interface, const char* method, GVariant* parameters,
                      bool inside_variant) {
    if (bus == nullptr) {
        // A floating variant has no owner yet, so sinking it and dropping that reference frees it.
        // The call below would have consumed it, so callers never free parameters themselves.
        if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
        return false;
    }
    g_autoptr(GError) error = nullptr;
    // No reply type is demanded, so the shape of the answer is checked below. Without auto-start,
    // asking never launches a service that is not running.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, name, path, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        kBusTimeoutMs, nullptr, &error);
    if (reply == nullptr) return false;
    g_autoptr(GVariant) value = g_variant_get_child_value(reply, 0);
    // A property Get answers with a boxed value: (<true>,) gives the child <true>, which is
    // unboxed to true. A plain (true,) skips this step.
    if (inside_variant && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        // The inner value holds its own reference, so the box can go; the automatic cleanup then
        // releases the inner value instead.
        g_variant_unref(value);
        value = inner;
    }
    return g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
}

// The caller owns the returned connection; null means the bus could not be reached.
GDBusConnection* open_bus(GBusType type) {
    g_autoptr(GError) error = nullptr;
    // A private connection: the shared one belongs to the main loop's thread.
    g_autofree gchar* address = g_dbus_address_get_for_bus_sync(type, nullptr, &error);
    if (address == nullptr) return nullptr;
    // The message bus flag makes GIO say Hello to the bus, without which it would route no calls
    // for us.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus == nullptr) return nullptr;
    // A bus that goes away must not take the process down with it.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

}  // namespace

// Nothing is opened here; the first question does that, on the thread that asks it.
X11AwayProbe::X11AwayProbe(std::string display_name) : m_display_name(std::move(display_name)) {}

X11AwayProbe::~X11AwayProbe() {
    if (m_display != nullptr) XCloseDisplay(m_display);
    // The watches hold pointers to these members, so they end before the buses and the members do.
    for (Name* name : {&m_login, &m_lockers[0], &m_lockers[1]}) {
        if (name->watch != 0) g_bus_unwatch_name(name->watch);
    }
    if (m_system_bus != nullptr) g_object_unref(m_system_bus);
    if (m_session_bus != nullptr) g_object_unref(m_session_bus);
    if (m_context != nullptr) {
        // Unwatching can leave work queued on the context; it is run off before the context is
        // released.
        take_owner_changes();
        g_main_context_unref(m_context);
    }
}

void X11AwayProbe::connect() {
    if (m_connected) return;
    // Set before anything is tried, so a display or bus that fails to open is not tried again.
    m_connected = true;
    // With a null name Xlib falls back to the DISPLAY environment variable.
    m_display = XOpenDisplay(m_display_name.empty() ? nullptr : m_display_name.c_str());
    if (m_display != nullptr) {
        int event_base = 0;
        int error_base = 0;
        m_has_screen_saver_extension =
            XScreenSaverQueryExtension(m_display, &event_base, &error_base) != 0;
    }
    // The watches deliver to the context that is the thread's default when they are made.
    m_context = g_main_context_new();
    g_main_context_push_thread_default(m_context);
    m_system_bus = open_bus(G_BUS_TYPE_SYSTEM);
    m_session_bus = open_bus(G_BUS_TYPE_SESSION);
    watch(m_system_bus, m_login);
    for (Name& locker : m_lockers) watch(m_session_bus, locker);
    g_main_context_pop_thread_default(m_context);
}

void X11AwayProbe::watch(GDBusConnection* bus, Name& name) {
    if (bus == nullptr) {
        // With no bus there will be no callback to settle the owner, so it is settled here.
        name.owner = Owner::absent;
        return;
    }
    name.watch = g_bus_watch_name_on_connection(
        bus, name.bus_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
            guard_callback([data] { static_cast<Name*>(data)->owner = Owner::owned; });
        },
        +[](GDBusConnection*, const gchar*, gpointer data) {
            guard_callback([data] { static_cast<Name*>(data)->owner = Owner::absent; });
        },
        &name, nullptr);
}

void X11AwayProbe::take_owner_changes() {
    // Never blocks: it runs what is already queued and stops. Owner callbacks run only through
    // here, so the owner fields change on the calling thread and need no lock.
    while (g_main_context_iteration(m_context, FALSE)) {
    }
}

bool X11AwayProbe::ask_locker(GDBusConnection* bus, Name& name, const char* path,
                              const char* interface, const char* method, GVariant* parameters,
                              bool inside_variant) {
    // Until the bus has said whether the name has an owner, it is asked as if it had one.
    if (name.owner == Owner::absent) {
        // Parameters are consumed on this path too, as they are when the call is made.
        if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
        return false;
    }
    return call_for_boolean(bus, name.bus_name, path, interface, method, parameters,
                            inside_variant);
}

bool X11AwayProbe::screen_saver_on() {
    connect();
    if (m_display == nullptr || !m_has_screen_saver_extension) return false;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info == nullptr) return false;
    bool on = false;
    if (XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), info) != 0) {
        // Only an active saver counts; the off and disabled states both give false.
        on = info->state == ScreenSaverOn;
    }
    XFree(info);
    return on;
}

// Calls go out one after another and stop at the first yes. With login and two lockers all silent,
// that is 3 x 500 ms = 1.5 s of waiting, still under the 2 s tick.
bool X11AwayProbe::session_locked() {
    connect();
    take_owner_changes();
    if (ask_locker(m_system_bus, m_login, "/org/freedesktop/login1/session/auto",
                   "org.freedesktop.DBus.Properties", "Get",
                   g_variant_new("(ss)", "org.freedesktop.login1.Session", "LockedHint"), true)) {
        return true;
    }
    // The lockers of the desktops that speak the freedesktop name, and GNOME's own.
    for (Name& locker : m_lockers) {
        // The object path is derived from the bus name: a.b.C becomes /a/b/C. The bus name also
        // serves as the interface name.
        std::string path = "/" + std::string(locker.bus_name);
        for (char& c : path) {
            if (c == '.') c = '/';
        }
        if (ask_locker(m_session_bus, locker, path.c_str(), locker.bus_name, "GetActive", nullptr,
                       false)) {
            return true;
        }
    }
    return false;
}

// The X11 question goes first; when it says yes, no bus call is made.
bool X11AwayProbe::is_user_away() { return screen_saver_on() || session_locked(); }

}  // namespace orvane
