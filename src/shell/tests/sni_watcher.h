// A StatusNotifierWatcher of the tests' own, on the session bus: it takes the watcher's name,
// keeps the items that register, says whether a host is there, and can go away and come back
// as a restarting panel does. It runs on a thread of its own with its own main context and
// connection, so it answers while the thread under test is busy, like another process.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane {

class TestStatusNotifierWatcher {
  public:
    // `on_registered` runs on the watcher's thread with each item's service, as registered.
    explicit TestStatusNotifierWatcher(bool host_registered = true,
                                       std::function<void(const std::string&)> on_registered = {})
        : m_host_registered(host_registered), m_on_registered(std::move(on_registered)) {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        m_thread = std::thread([this] {
            g_main_context_push_thread_default(m_context);
            g_main_loop_run(m_loop);
            g_main_context_pop_thread_default(m_context);
        });
    }

    ~TestStatusNotifierWatcher() {
        stop();
        g_main_loop_quit(m_loop);
        m_thread.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    TestStatusNotifierWatcher(const TestStatusNotifierWatcher&) = delete;
    TestStatusNotifierWatcher& operator=(const TestStatusNotifierWatcher&) = delete;

    // Connects (a new unique name each time) and takes the watcher's name; false when the name
    // could not be had.
    bool start() {
        return on_thread([this] {
            GError* error = nullptr;
            gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
            if (address == nullptr) {
                g_error_free(error);
                return false;
            }
            m_bus = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            g_free(address);
            if (m_bus == nullptr) {
                g_error_free(error);
                return false;
            }
            static const GDBusInterfaceVTable vtable = {&on_call, &on_get_property, nullptr, {}};
            m_object = g_dbus_connection_register_object(m_bus, "/StatusNotifierWatcher",
                                                         info()->interfaces[0], &vtable, this,
                                                         nullptr, nullptr);
            GVariant* reply = g_dbus_connection_call_sync(
                m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            guint32 answer = 0;
            if (reply != nullptr) {
                g_variant_get(reply, "(u)", &answer);
                g_variant_unref(reply);
            }
            return answer == 1;
        });
    }

    // Leaves the bus, as a panel that ends: the name loses its owner, the items are forgotten.
    void stop() {
        on_thread([this] {
            if (m_bus == nullptr) return true;
            g_dbus_connection_unregister_object(m_bus, m_object);
            g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
            g_object_unref(m_bus);
            m_bus = nullptr;
            std::lock_guard<std::mutex> guard(m_mutex);
            m_items.clear();
            return true;
        });
    }

    // From now on RegisterStatusNotifierItem answers with an error.
    void refuse_items() {
        on_thread([this] {
            m_refuse = true;
            return true;
        });
    }

    // A host comes (announced with StatusNotifierHostRegistered) or goes.
    void set_host_registered(bool registered) {
        on_thread([this, registered] {
            m_host_registered = registered;
            if (m_bus != nullptr) {
                g_dbus_connection_emit_signal(
                    m_bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                    registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered",
                    nullptr, nullptr);
            }
            return true;
        });
    }

    // The services registered since the last start, as their items gave them.
    std::vector<std::string> items() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_items;
    }

  private:
    static GDBusNodeInfo* info() {
        static GDBusNodeInfo* const node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.kde.StatusNotifierWatcher'>"
            "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
            "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
            "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
            "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
            "<property name='ProtocolVersion' type='i' access='read'/>"
            "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
            "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
            "<signal name='StatusNotifierHostRegistered'/>"
            "<signal name='StatusNotifierHostUnregistered'/>"
            "</interface></node>",
            nullptr);
        return node;
    }

    static void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*,
                        const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<TestStatusNotifierWatcher*>(data);
        if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0 && self->m_refuse) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.Failed", "no room for more items");
            return;
        }
        if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
            const char* service = nullptr;
            g_variant_get(parameters, "(&s)", &service);
            // A path alone stands for the sender's unique name.
            std::string item = service[0] == '/' ? std::string(sender) + service : service;
            {
                std::lock_guard<std::mutex> guard(self->m_mutex);
                self->m_items.push_back(item);
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
            g_dbus_connection_emit_signal(
                bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                "StatusNotifierItemRegistered", g_variant_new("(s)", item.c_str()), nullptr);
            if (self->m_on_registered) self->m_on_registered(item);
            return;
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar* name, GError**, gpointer data) {
        auto* self = static_cast<TestStatusNotifierWatcher*>(data);
        if (g_strcmp0(name, "IsStatusNotifierHostRegistered") == 0) {
            return g_variant_new_boolean(self->m_host_registered);
        }
        if (g_strcmp0(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
        std::lock_guard<std::mutex> guard(self->m_mutex);
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
        for (const auto& item : self->m_items) g_variant_builder_add(&builder, "s", item.c_str());
        return g_variant_builder_end(&builder);
    }

    // Runs `work` on the watcher's thread and waits for its answer.
    template <typename Work>
    bool on_thread(Work work) {
        std::packaged_task<bool()> task(std::move(work));
        auto answer = task.get_future();
        g_main_context_invoke(
            m_context,
            [](gpointer data) -> gboolean {
                (*static_cast<std::packaged_task<bool()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            &task);
        return answer.get();
    }

    bool m_host_registered;
    bool m_refuse = false;  // watcher thread only
    std::function<void(const std::string&)> m_on_registered;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
    GDBusConnection* m_bus = nullptr;  // watcher thread only
    guint m_object = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_items;
};

}  // namespace orvane
