// The StatusNotifierItem and its dbusmenu over GDBus.
#include "shell/gtk/sni_tray.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "common/callback_guard.h"
#include "platform/gtk/gobject_ptr.h"

namespace orvane {

namespace {

// Puts the icon and its menu on the session bus as two objects, one answering for the item and one
// for its dbusmenu. create exports them, asks for a bus name and watches for the watcher; when
// that appears, the tray registers with it, reads whether it has a host and reports the outcome
// through set_shown. Calls from a host arrive in item_call and menu_call, which reply before they
// run a handler. Changes enter through update_entry, gather in m_changed and leave as one signal
// from an idle callback. GLib gets weak handles to the tray, so a callback that comes too late
// finds nothing to work on.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
// Hosts learn this path from the item's Menu property, so the exported object, that property and
// the change signal have to agree on it.
constexpr const char* kMenuPath = "/MenuBar";
// The sizes panels ask for most; each host scales the nearest one.
constexpr int kPixmapSizes[] = {16, 22, 24, 32, 48, 64, 128};

// GDBus checks incoming calls against this description and turns down unknown methods and wrong
// argument types before the callbacks here see them. Values returned for properties must have
// exactly the types declared here.
constexpr const char* kIntrospection = R"(<node>
 <interface name='org.kde.StatusNotifierItem'>
  <property name='Category' type='s' access='read'/>
  <property name='Id' type='s' access='read'/>
  <property name='Title' type='s' access='read'/>
  <property name='Status' type='s' access='read'/>
  <property name='WindowId' type='i' access='read'/>
  <property name='IconThemePath' type='s' access='read'/>
  <property name='IconName' type='s' access='read'/>
  <property name='IconPixmap' type='a(iiay)' access='read'/>
  <property name='OverlayIconName' type='s' access='read'/>
  <property name='OverlayIconPixmap' type='a(iiay)' access='read'/>
  <property name='AttentionIconName' type='s' access='read'/>
  <property name='AttentionIconPixmap' type='a(iiay)' access='read'/>
  <property name='AttentionMovieName' type='s' access='read'/>
  <property name='ToolTip' type='(sa(iiay)ss)' access='read'/>
  <property name='ItemIsMenu' type='b' access='read'/>
  <property name='Menu' type='o' access='read'/>
  <method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
  <method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
  <method name='SecondaryActivate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>
  <method name='Scroll'><arg name='delta' type='i' direction='in'/><arg name='orientation' type='s' direction='in'/></method>
  <signal name='NewTitle'/>
  <signal name='NewIcon'/>
  <signal name='NewAttentionIcon'/>
  <signal name='NewOverlayIcon'/>
  <signal name='NewToolTip'/>
  <signal name='NewStatus'><arg name='status' type='s'/></signal>
 </interface>
 <interface name='com.canonical.dbusmenu'>
  <property name='Version' type='u' access='read'/>
  <property name='TextDirection' type='s' access='read'/>
  <property name='Status' type='s' access='read'/>
  <property name='IconThemePath' type='as' access='read'/>
  <method name='GetLayout'>
   <arg type='i' name='parentId' direction='in'/>
   <arg type='i' name='recursionDepth' direction='in'/>
   <arg type='as' name='propertyNames' direction='in'/>
   <arg type='u' name='revision' direction='out'/>
   <arg type='(ia{sv}av)' name='layout' direction='out'/>
  </method>
  <method name='GetGroupProperties'>
   <arg type='ai' name='ids' direction='in'/>
   <arg type='as' name='propertyNames' direction='in'/>
   <arg type='a(ia{sv})' name='properties' direction='out'/>
  </method>
  <method name='GetProperty'>
   <arg type='i' name='id' direction='in'/>
   <arg type='s' name='name' direction='in'/>
   <arg type='v' name='value' direction='out'/>
  </method>
  <method name='Event'>
   <arg type='i' name='id' direction='in'/>
   <arg type='s' name='eventId' direction='in'/>
   <arg type='v' name='data' direction='in'/>
   <arg type='u' name='timestamp' direction='in'/>
  </method>
  <method name='EventGroup'>
   <arg type='a(isvu)' name='events' direction='in'/>
   <arg type='ai' name='idErrors' direction='out'/>
  </method>
  <method name='AboutToShow'>
   <arg type='i' name='id' direction='in'/>
   <arg type='b' name='needUpdate' direction='out'/>
  </method>
  <method name='AboutToShowGroup'>
   <arg type='ai' name='ids' direction='in'/>
   <arg type='ai' name='updatesNeeded' direction='out'/>
   <arg type='ai' name='idErrors' direction='out'/>
  </method>
  <signal name='ItemsPropertiesUpdated'>
   <arg type='a(ia{sv})' name='updatedProps'/>
   <arg type='a(ias)' name='removedProps'/>
  </signal>
  <signal name='LayoutUpdated'>
   <arg type='u' name='revision'/>
   <arg type='i' name='parent'/>
  </signal>
  <signal name='ItemActivationRequested'>
   <arg type='i' name='id'/>
   <arg type='u' name='timestamp'/>
  </signal>
 </interface>
</node>)";

// Parsed on the first call and kept for the life of the process. A parse failure gives null on
// later calls too, which export_objects checks.
GDBusNodeInfo* introspection() {
    static GDBusNodeInfo* const info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return info;
}

// dbusmenu labels mark a mnemonic with "_"; a literal one is doubled.
std::string menu_label(const std::string& text) {
    std::string label;
    label.reserve(text.size());
    for (char c : text) {
        // "save_as" becomes "save__as", which a host shows with one underscore and no mnemonic.
        if (c == '_') label += '_';
        label += c;
    }
    return label;
}

// Width and height of each pixmap and its ARGB bytes in network order, from a pixbuf in any of
// GdkPixbuf's 8-bit layouts.
std::vector<std::uint8_t> argb_pixmap(GdkPixbuf* source, int size) {
    // The result is a square whatever the shape of the source. If scaling fails the bytes stay
    // empty, and the constructor then skips this size.
    GObjectPtr<GdkPixbuf> scaled(gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_HYPER));
    std::vector<std::uint8_t> bytes;
    if (!scaled) return bytes;
    const int channels = gdk_pixbuf_get_n_channels(scaled.get());
    const bool alpha = gdk_pixbuf_get_has_alpha(scaled.get()) != 0;
    const int stride = gdk_pixbuf_get_rowstride(scaled.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(scaled.get());
    // Four bytes a pixel: a size of 16 needs 16 * 16 * 4 = 1024.
    bytes.reserve(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        // Rows may end in padding, so a row's start is counted in strides and not in pixels times
        // channels.
        const guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < size; ++x) {
            const guchar* pixel = row + x * channels;
            // Alpha moves to the front: the RGBA bytes 10 20 30 80 become 80 10 20 30. Without
            // alpha a pixel has three channels, so pixel[3] would already belong to the next one
            // and the pixel is taken as opaque.
            bytes.push_back(alpha ? pixel[3] : 0xff);
            bytes.push_back(pixel[0]);
            bytes.push_back(pixel[1]);
            bytes.push_back(pixel[2]);
        }
    }
    return bytes;
}

// A weak handle to the tray as the user data of a GLib callback, freed by GLib or the callback.
using WeakTray = std::weak_ptr<SniTray>;
// A new handle is made for each use, so whoever frees one does not touch another's.
gpointer weak_data(const std::shared_ptr<SniTray>& tray) { return new WeakTray(tray); }
void free_weak(gpointer data) { delete static_cast<WeakTray*>(data); }
// Null once the tray is gone; otherwise the result keeps the tray alive for as long as the
// callback holds it.
std::shared_ptr<SniTray> lock_weak(gpointer data) { return static_cast<WeakTray*>(data)->lock(); }

bool wanted(GVariant* names, const char* name) {
    if (names == nullptr || g_variant_n_children(names) == 0) return true;
    const gsize count = g_variant_n_children(names);
    for (gsize i = 0; i < count; ++i) {
        const char* candidate = nullptr;
        // "&s" borrows the string from the list, so there is nothing to free.
        g_variant_get_child(names, i, "&s", &candidate);
        if (g_strcmp0(candidate, name) == 0) return true;
    }
    return false;
}

}  // namespace

// The GLib-facing callbacks, with access to the tray's state.
struct SniTray::Private {
    // Properties of the menu entry with this dbusmenu id (0: the root), filtered by `names`
    // (all when empty or null). Null for an unknown id.
    static GVariant* entry_properties(const SniTray& tray, int id, GVariant* names) {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
        auto add = [&](const char* name, GVariant* value) {
            if (wanted(names, name)) {
                g_variant_builder_add(&builder, "{sv}", name, value);
            } else {
                // A value that is not wanted is still floating and belongs to nobody; sinking and
                // releasing it frees it.
                g_variant_unref(g_variant_ref_sink(value));
            }
        };
        // The root has no entry behind it; it only says that it has children.
        if (id == 0) {
            add("children-display", g_variant_new_string("submenu"));
            return g_variant_builder_end(&builder);
        }
        // Ids are places plus one: with five entries 1 to 5 are known, while 6 and negative ids
        // are not.
        if (id < 0 || static_cast<std::size_t>(id) > tray.m_entries.size()) {
            // A builder that is not ended has to be cleared, or what it holds leaks.
            g_variant_builder_clear(&builder);
            return nullptr;
        }
        const SniMenuEntry& entry = tray.m_entries[static_cast<std::size_t>(id) - 1];
        // Separators leave here, so they carry no label, and asking for one through GetProperty is
        // an error.
        if (entry.kind == TrayItemKind::separator) {
            add("type", g_variant_new_string("separator"));
            add("visible", g_variant_new_boolean(TRUE));
            return g_variant_builder_end(&builder);
        }
        add("label", g_variant_new_string(menu_label(entry.text).c_str()));
        add("enabled", g_variant_new_boolean(TRUE));
        add("visible", g_variant_new_boolean(TRUE));
        if (entry.kind == TrayItemKind::check) {
            add("toggle-type", g_variant_new_string("checkmark"));
            add("toggle-state", g_variant_new_int32(entry.checked ? 1 : 0));
        }
        // The result is floating: callers put it into a container, which takes it over, or sink it
        // themselves as GetProperty does.
        return g_variant_builder_end(&builder);
    }

    // The layout node (ia{sv}av) of `id` with its children down to `depth` levels (-1: all).
    static GVariant* layout(const SniTray& tray, int id, int depth, GVariant* names) {
        GVariant* properties = entry_properties(tray, id, names);
        if (properties == nullptr) return nullptr;
        GVariantBuilder children;
        g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
        // Only the root has children, so the recursion goes one level down. A depth of 0 gives the
        // root alone; 1 and -1 both give the whole menu.
        if (id == 0 && depth != 0) {
            for (std::size_t place = 0; place < tray.m_entries.size(); ++place) {
                GVariant* child =
                    layout(tray, static_cast<int>(place) + 1, depth < 0 ? -1 : depth - 1, names);
                // The ids in this loop are all in range, so the child is not null. The builder
                // takes over its floating reference.
                g_variant_builder_add(&children, "v", child);
            }
        }
        // "@a{sv}" takes the finished dictionary, while "av" takes the builder and ends it, so
        // neither is released here.
        return g_variant_new("(i@a{sv}av)", id, properties, &children);
    }

    static GVariant* pixmaps(const SniTray& tray) {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
        // m_pixmaps and m_pixmap_sizes run in parallel: the constructor adds to both or to
        // neither.
        for (std::size_t i = 0; i < tray.m_pixmaps.size(); ++i) {
            const auto& bytes = tray.m_pixmaps[i];
            // The bytes are copied into the variant, so the reply does not depend on the tray's
            // own vectors.
            GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(),
                                                       bytes.size(), sizeof(std::uint8_t));
            g_variant_builder_add(&builder, "(ii@ay)", tray.m_pixmap_sizes[i],
                                  tray.m_pixmap_sizes[i], data);
        }
        return g_variant_builder_end(&builder);
    }

    // GDBus asks only for declared properties. The names not tested below are all strings, so they
    // share the empty string at the end; a new property of another type needs a line of its own.
    static GVariant* item_property(const SniTray& tray, const char* name) {
        const std::string_view property(name);
        if (property == "Category") return g_variant_new_string("ApplicationStatus");
        if (property == "Id") return g_variant_new_string(tray.m_options.id.c_str());
        if (property == "Title") return g_variant_new_string(tray.m_options.title.c_str());
        if (property == "Status") return g_variant_new_string("Active");
        if (property == "WindowId") return g_variant_new_int32(0);
        if (property == "IconPixmap") return pixmaps(tray);
        // An empty array has no element to take its type from, so the element type is given.
        if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap") {
            return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
        }
        if (property == "ToolTip") {
            // The four parts are icon name, icon pixmaps, title and body; the text goes into the
            // title and the rest stays empty.
            return g_variant_new("(s@a(iiay)ss)", "",
                                 g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                                 tray.m_options.tooltip.c_str(), "");
        }
        // Tells the host that a left click should open the menu instead of calling Activate.
        if (property == "ItemIsMenu") return g_variant_new_boolean(tray.m_options.item_is_menu);
        if (property == "Menu") return g_variant_new_object_path(kMenuPath);
        // IconThemePath, IconName, OverlayIconName, AttentionIconName, AttentionMovieName.
        return g_variant_new_string("");
    }

    // IconThemePath is the one declared property not tested by name, so the last line returns a
    // string list, here an empty one.
    static GVariant* menu_property(const char* name) {
        const std::string_view property(name);
        if (property == "Version") return g_variant_new_uint32(3);
        if (property == "TextDirection") return g_variant_new_string("ltr");
        if (property == "Status") return g_variant_new_string("normal");
        return g_variant_new_strv(nullptr, 0);  // IconThemePath
    }

    // Serves both exported objects, which the interface name tells apart.
    static GVariant* get_property(GDBusConnection*, const gchar*, const gchar*,
                                  const gchar* interface, const gchar* name, GError** error,
                                  gpointer data) {
        auto tray = lock_weak(data);
        if (!tray) {
            // GDBus expects an error to be set whenever a getter returns null.
            g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "the tray is gone");
            return nullptr;
        }
        if (g_strcmp0(interface, kItemInterface) == 0) return item_property(*tray, name);
        return menu_property(name);
    }

    static void item_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* method, GVariant* parameters,
                          GDBusMethodInvocation* invocation, gpointer data) {
        // The strong pointer lasts until the end of the call, so a handler that drops the tray
        // does not destroy it under this function.
        auto tray = lock_weak(data);
        // Answered first: a handler may run long (or end the application).
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Even when the tray is gone the host has had its empty reply and does not wait for a
        // timeout.
        if (!tray) return;
        const std::string_view name(method);
        if (name == "Activate") {
            if (tray->m_handlers.activate) tray->m_handlers.activate();
        } else if (name == "ContextMenu") {
            gint32 x = 0;
            gint32 y = 0;
            // The point is the one the host sent and is passed on as it is. The coordinates of
            // Activate are not read.
            g_variant_get(parameters, "(ii)", &x, &y);
            if (tray->m_handlers.context_menu) tray->m_handlers.context_menu(x, y);
        }
        // SecondaryActivate (a middle click) and Scroll do nothing here.
    }

    // The reverse of place + 1: id 1 is place 0. The root's id 0 has no place, so callers that
    // accept the root test for 0 first.
    static std::optional<std::size_t> place_of(const SniTray& tray, gint32 id) {
        if (id < 1 || static_cast<std::size_t>(id) > tray.m_entries.size()) return std::nullopt;
        return static_cast<std::size_t>(id) - 1;
    }

    // This completes the invocation, so callers must return right after it and not reply again.
    static void unknown_id(GDBusMethodInvocation* invocation, gint32 id) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                              "no menu item with the id %d", id);
    }

    // An event on the entry with `id`; false when there is none. Only "clicked" acts.
    static bool event(SniTray& tray, gint32 id, const char* event_id,
                      std::vector<std::size_t>& clicked) {
        if (id == 0) return true;  // "opened" and "closed" of the menu itself
        auto place = place_of(tray, id);
        if (!place) return false;
        if (g_strcmp0(event_id, "clicked") == 0 &&
            tray.m_entries[*place].kind != TrayItemKind::separator) {
            // Only noted here; run_clicked calls the handlers once the reply has gone out.
            clicked.push_back(*place);
        }
        return true;
    }

    // Each branch completes the invocation exactly once, with a value or an error. Calls that may
    // carry a click reply first and run the handlers last.
    static void menu_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* method, GVariant* parameters,
                          GDBusMethodInvocation* invocation, gpointer data) {
        auto tray = lock_weak(data);
        if (!tray) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_FAILED,
                                                  "the tray is gone");
            return;
        }
        const std::string_view name(method);
        if (name == "GetLayout") {
            gint32 parent = 0;
            gint32 depth = -1;
            GVariant* names = nullptr;
            // "@as" hands over a reference to the list. layout only reads it, so it is released
            // right after.
            g_variant_get(parameters, "(ii@as)", &parent, &depth, &names);
            GVariant* node = layout(*tray, parent, depth, names);
            g_variant_unref(names);
            if (node == nullptr) return unknown_id(invocation, parent);
            // The number and order of the entries do not change after construction, so the
            // revision is not raised here; new texts and marks travel in ItemsPropertiesUpdated.
            // The reply takes over the floating node.
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(u@(ia{sv}av))", tray->m_revision, node));
        } else if (name == "GetGroupProperties") {
            GVariant* ids = nullptr;
            GVariant* names = nullptr;
            g_variant_get(parameters, "(@ai@as)", &ids, &names);
            GVariantBuilder found;
            g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
            std::vector<gint32> wanted_ids;
            for (gsize i = 0; i < g_variant_n_children(ids); ++i) {
                gint32 id = 0;
                g_variant_get_child(ids, i, "i", &id);
                wanted_ids.push_back(id);
            }
            if (wanted_ids.empty()) {  // all of them
                // Runs from the root up to and including the size, since ids are places plus one:
                // three entries give 0, 1, 2 and 3.
                for (std::size_t id = 0; id <= tray->m_entries.size(); ++id) {
                    wanted_ids.push_back(static_cast<gint32>(id));
                }
            }
            for (gint32 id : wanted_ids) {
                // An unknown id is left out of the answer and does not fail the whole call.
                if (GVariant* properties = entry_properties(*tray, id, names)) {
                    g_variant_builder_add(&found, "(i@a{sv})", id, properties);
                }
            }
            g_variant_unref(ids);
            g_variant_unref(names);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &found));
        } else if (name == "GetProperty") {
            gint32 id = 0;
            const char* property = nullptr;
            g_variant_get(parameters, "(i&s)", &id, &property);
            // Built without a filter and then searched, so that entry_properties alone decides
            // which properties an entry has.
            GVariant* all = entry_properties(*tray, id, nullptr);
            if (all == nullptr) return unknown_id(invocation, id);
            // The dictionary is floating and goes into no container, so it is sunk to make the
            // unref below free it.
            g_variant_ref_sink(all);
            // The value comes with its own reference and stays valid after the dictionary is
            // released.
            GVariant* value = g_variant_lookup_value(all, property, nullptr);
            g_variant_unref(all);
            if (value == nullptr) {
                g_dbus_method_invocation_return_error(
                    invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                    "menu item %d has no property %s", id, property);
                return;
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
            // The reply took a reference of its own because this value is not floating, so ours
            // still has to be dropped.
            g_variant_unref(value);
        } else if (name == "Event") {
            gint32 id = 0;
            const char* event_id = nullptr;
            GVariant* event_data = nullptr;
            guint32 timestamp = 0;
            g_variant_get(parameters, "(i&svu)", &id, &event_id, &event_data, &timestamp);
            // Neither the event's data nor its time is used, but "v" handed over a reference that
            // has to be released.
            g_variant_unref(event_data);
            std::vector<std::size_t> clicked;
            // An unknown id is answered with an error and runs nothing.
            if (!event(*tray, id, event_id, clicked)) return unknown_id(invocation, id);
            g_dbus_method_invocation_return_value(invocation, nullptr);
            run_clicked(*tray, clicked);
        } else if (name == "EventGroup") {
            GVariantIter* events = nullptr;
            g_variant_get(parameters, "(a(isvu))", &events);
            GVariantBuilder errors;
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            std::vector<std::size_t> clicked;
            gint32 id = 0;
            const char* event_id = nullptr;
            GVariant* event_data = nullptr;
            guint32 timestamp = 0;
            while (
                g_variant_iter_loop(events, "(i&svu)", &id, &event_id, &event_data, &timestamp)) {
                // g_variant_iter_loop releases event_data itself before each next round, so it
                // must not be released here, and leaving the loop early would leak it. With three
                // entries, clicks on 1, 99 and 2 give the error list [99] and still run places 0
                // and 1.
                if (!event(*tray, id, event_id, clicked)) {
                    g_variant_builder_add(&errors, "i", id);
                }
            }
            g_variant_iter_free(events);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
            run_clicked(*tray, clicked);
        } else if (name == "AboutToShow") {
            gint32 id = 0;
            g_variant_get(parameters, "(i)", &id);
            // The root counts as known here, though place_of has no place for it.
            if (id != 0 && !place_of(*tray, id)) return unknown_id(invocation, id);
            // FALSE because nothing is prepared on opening: changes are announced by signal when
            // they happen.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        } else if (name == "AboutToShowGroup") {
            GVariantIter* ids = nullptr;
            g_variant_get(parameters, "(ai)", &ids);
            GVariantBuilder errors;
            g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
            gint32 id = 0;
            while (g_variant_iter_next(ids, "i", &id)) {
                if (id != 0 && !place_of(*tray, id)) g_variant_builder_add(&errors, "i", id);
            }
            g_variant_iter_free(ids);
            // The list of needed updates is empty for the same reason as in AboutToShow; unknown
            // ids go into the second list.
            g_dbus_method_invocation_return_value(
                invocation,
                g_variant_new("(@aiai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                              &errors));
        } else {
            // GDBus has already refused methods that are not declared, so this answers for one
            // that is declared in the XML but has no branch here.
            g_dbus_method_invocation_return_error(
                invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s", method);
        }
    }

    static void run_clicked(SniTray& tray, const std::vector<std::size_t>& clicked) {
        // The handler may drop the last other owner of the tray.
        auto keep = tray.shared_from_this();
        // The order is that of the events, and an entry clicked twice in one group has its handler
        // called twice.
        for (std::size_t place : clicked) {
            if (tray.m_handlers.menu_clicked) tray.m_handlers.menu_clicked(place);
        }
    }

    static void watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                 gpointer data) {
        if (auto tray = lock_weak(data)) {
            // Stored before registering, because read_host_registered does nothing while the owner
            // is empty.
            tray->m_watcher_owner = owner;
            tray->watcher_appeared();
        }
    }

    static void watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
        if (auto tray = lock_weak(data)) {
            // Cleared before the tray is told, so that the answer to a read still under way cannot
            // mark the icon as shown again.
            tray->m_watcher_owner.clear();
            tray->watcher_vanished();
        }
    }

    static void host_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar*, GVariant*, gpointer data) {
        // The signal's kind is not looked at: the property is read afresh, so when one of two
        // hosts leaves, the watcher's own answer decides.
        if (auto tray = lock_weak(data)) tray->read_host_registered();
    }

    // The end of an asynchronous call; `data` is the weak handle, freed here.
    static std::shared_ptr<SniTray> finish(GObject* source, GAsyncResult* result, gpointer data,
                                           GVariant** reply, std::string& error_text) {
        GError* error = nullptr;
        *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        std::shared_ptr<SniTray> tray;
        // A cancelled call comes from the destructor, so the tray is not even looked for. With
        // other errors the caller still gets it and can react.
        if (error == nullptr || !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            tray = lock_weak(data);
        }
        if (error != nullptr) {
            error_text = error->message;
            g_error_free(error);
        }
        // An asynchronous call has no destroy notify for its user data, so the handle is freed
        // here on every path.
        free_weak(data);
        return tray;
    }

    static void registered(GObject* source, GAsyncResult* result, gpointer data) {
        GVariant* reply = nullptr;
        std::string error;
        auto tray = finish(source, result, data, &reply, error);
        // The reply carries nothing of use; only success or failure counts.
        if (reply != nullptr) g_variant_unref(reply);
        if (!tray) return;
        if (!error.empty()) {
            // Said as the set-up says it: the icon now goes to an XEmbed tray, if there is one.
            g_printerr("Tray setup warning: register with the StatusNotifierWatcher: %s\n",
                       error.c_str());
            // This reaches the owner through shown_changed, which can then turn to another kind of
            // tray.
            tray->set_shown(false);
            return;
        }
        tray->read_host_registered();
    }

    static void host_registered_read(GObject* source, GAsyncResult* result, gpointer data) {
        GVariant* reply = nullptr;
        std::string error;
        auto tray = finish(source, result, data, &reply, error);
        if (!tray) {
            if (reply != nullptr) g_variant_unref(reply);
            return;
        }
        // A watcher that cannot say whether it has a host is taken to have one.
        bool host = true;
        if (reply != nullptr) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            // A value of another type is passed over and leaves the answer at true, as a failed
            // read does.
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
                host = g_variant_get_boolean(value) != 0;
            }
            g_variant_unref(value);
            g_variant_unref(reply);
        }
        // The watcher may have gone between question and answer. The owner is empty then, and the
        // icon counts as not shown whatever the reply said.
        tray->set_shown(host && !tray->m_watcher_owner.empty());
    }

    static gboolean flush(gpointer data) {
        if (auto tray = lock_weak(data)) {
            // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first. A stale id
            // would keep update_entry from scheduling again and make the destructor remove a
            // source that no longer exists.
            tray->m_flush_source = 0;
            tray->flush_changes();
        }
        return G_SOURCE_REMOVE;
    }
};

// Nothing goes on the bus here: the weak handles need shared_from_this, which works only once a
// shared_ptr owns the tray, so create exports afterwards. m_changed gets one pair of flags per
// entry, first for the text and second for the mark.
SniTray::SniTray(GDBusConnection* bus, SniTrayOptions options, std::vector<SniMenuEntry> entries,
                 SniTrayHandlers handlers)
    : m_bus(G_DBUS_CONNECTION(g_object_ref(bus))),
      m_options(std::move(options)),
      m_entries(std::move(entries)),
      m_handlers(std::move(handlers)),
      m_changed(m_entries.size()),
      m_cancellable(g_cancellable_new()) {
    if (m_options.icon != nullptr) {
        for (int size : kPixmapSizes) {
            auto bytes = argb_pixmap(m_options.icon, size);
            // A size that could not be made is left out of both lists, which keeps them in step.
            if (bytes.empty()) continue;
            m_pixmaps.push_back(std::move(bytes));
            m_pixmap_sizes.push_back(size);
        }
    }
    // The scaled copies are complete, so the caller may release its pixbuf as soon as create
    // returns.
    m_options.icon = nullptr;  // not kept
}

Result<std::shared_ptr<SniTray>> SniTray::create(GDBusConnection* bus, SniTrayOptions options,
                                                 std::vector<SniMenuEntry> entries,
                                                 SniTrayHandlers handlers) {
    if (bus == nullptr) return fail("no session bus");
    std::shared_ptr<SniTray> tray(
        new SniTray(bus, std::move(options), std::move(entries), std::move(handlers)));
    // On failure the last reference goes with this scope, and the destructor takes back whatever
    // had been exported.
    if (auto exported = tray->export_objects(); !exported) return fail(exported.error());
    return tray;
}

Status SniTray::export_objects() {
    GDBusNodeInfo* info = introspection();
    if (info == nullptr) return fail("the item's interface description does not parse");
    auto self = shared_from_this();
    // There is no setter, since all properties in the description are read-only.
    static const GDBusInterfaceVTable item_vtable = {
        guarded<&Private::item_call>, guarded<&Private::get_property>, nullptr, {}};
    static const GDBusInterfaceVTable menu_vtable = {
        guarded<&Private::menu_call>, guarded<&Private::get_property>, nullptr, {}};
    GError* error = nullptr;
    m_item_object = g_dbus_connection_register_object(
        m_bus, kItemPath, g_dbus_node_info_lookup_interface(info, kItemInterface), &item_vtable,
        weak_data(self), &free_weak, &error);
    if (m_item_object != 0) {
        // Tried only when the first object took, so `error` is filled at most once.
        m_menu_object = g_dbus_connection_register_object(
            m_bus, kMenuPath, g_dbus_node_info_lookup_interface(info, kMenuInterface), &menu_vtable,
            weak_data(self), &free_weak, &error);
    }
    if (m_item_object == 0 || m_menu_object == 0) {
        std::string cause = error != nullptr ? error->message : "unknown error";
        if (error != nullptr) g_error_free(error);
        return fail("export the icon: " + cause);
    }

    // A name of our own, as the protocol suggests; the connection's unique name where the bus
    // refuses it (the watcher accepts either).
    static std::atomic<unsigned> instances{0};
    // The counter keeps several trays of one process apart: the second one in process 4242 asks
    // for "org.kde.StatusNotifierItem-4242-2".
    const std::string name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
                             std::to_string(++instances);
    // Waits for the bus at most two seconds. With the flag 4 a taken name is refused at once and
    // not queued for. Any failure leaves the answer at 0 and leads to the unique name below.
    GVariant* reply = g_dbus_connection_call_sync(
        m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name.c_str(), 4u /* do not queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    guint32 answer = 0;
    if (reply != nullptr) {
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
    }
    m_owns_name = answer == 1;  // the primary owner
    // This is the name the watcher is given. The destructor releases it only when m_owns_name is
    // set, as a unique name cannot be given back.
    m_service = m_owns_name ? name : g_dbus_connection_get_unique_name(m_bus);

    // Until the watch reports, the watcher's presence now decides whether a host shows the icon.
    reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus", "NameHasOwner",
                                        g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
                                        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    // No answer within the two seconds counts as no watcher.
    gboolean has_owner = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &has_owner);
        g_variant_unref(reply);
    }
    // Set directly and not through set_shown: the owner does not have the tray yet while create
    // runs, so its handler must not be called. GtkTrayBackend reads shown() itself afterwards.
    m_shown = has_owner != 0;

    // The watch reports the present state too, not just later changes, so a watcher that is
    // already running also leads to watcher_appeared and the registration.
    m_watch = g_bus_watch_name_on_connection(
        m_bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, guarded<&Private::watcher_appeared>,
        guarded<&Private::watcher_vanished>, weak_data(self), &free_weak);
    // Both signals end in host_signal; the two ids are kept apart so that the destructor can end
    // each subscription.
    for (auto [signal, slot] :
         {std::pair{"StatusNotifierHostRegistered", &m_host_registered_signal},
          std::pair{"StatusNotifierHostUnregistered", &m_host_unregistered_signal}}) {
        *slot = g_dbus_connection_signal_subscribe(
            m_bus, kWatcherName, kWatcherName, signal, kWatcherPath, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, guarded<&Private::host_signal>, weak_data(self), &free_weak);
    }
    return {};
}

SniTray::~SniTray() {
    // Calls still under way end as cancelled. Their callbacks run later, after the tray is gone,
    // and just free their handles.
    g_cancellable_cancel(m_cancellable);
    // Removing the source also frees its weak handle through free_weak.
    if (m_flush_source != 0) g_source_remove(m_flush_source);
    if (m_host_registered_signal != 0) {
        g_dbus_connection_signal_unsubscribe(m_bus, m_host_registered_signal);
    }
    if (m_host_unregistered_signal != 0) {
        g_dbus_connection_signal_unsubscribe(m_bus, m_host_unregistered_signal);
    }
    if (m_watch != 0) g_bus_unwatch_name(m_watch);
    if (m_menu_object != 0) g_dbus_connection_unregister_object(m_bus, m_menu_object);
    if (m_item_object != 0) g_dbus_connection_unregister_object(m_bus, m_item_object);
    // GLib shares the session connection within the process, so it can outlive the tray and would
    // keep the name taken. No reply is waited for.
    if (m_owns_name) {
        // The watcher sees the name go and drops the icon.
        g_dbus_connection_call(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "ReleaseName",
                               g_variant_new("(s)", m_service.c_str()), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    g_object_unref(m_cancellable);
    g_object_unref(m_bus);
}

void SniTray::watcher_appeared() {
    // A watcher that starts (or restarts, with a panel) knows nothing of us yet.
    register_with_watcher();
}

// Nothing has to be registered anew here; that happens when the next watcher appears.
void SniTray::watcher_vanished() { set_shown(false); }

// Sends the bus name alone; by the protocol a watcher then looks for the item at its standard
// path. The outcome arrives in registered, which goes on to read the host state.
void SniTray::register_with_watcher() {
    g_dbus_connection_call(m_bus, kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", m_service.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, m_cancellable,
                           guarded<&Private::registered>, weak_data(shared_from_this()));
}

void SniTray::read_host_registered() {
    // Without a watcher there is nobody to ask, and watcher_vanished has already set the state.
    if (m_watcher_owner.empty()) return;
    g_dbus_connection_call(m_bus, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties",
                           "Get",
                           g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, m_cancellable,
                           guarded<&Private::host_registered_read>, weak_data(shared_from_this()));
}

void SniTray::set_shown(bool shown) {
    // Repeated reports end here, so the handler runs for real changes only. m_shown is set before
    // the call because the handler may ask shown(), as GtkTrayBackend's does.
    if (shown == m_shown) return;
    m_shown = shown;
    if (m_handlers.shown_changed) m_handlers.shown_changed(shown);
}

// An absent text or mark leaves that part alone, and an equal one counts as no change. There is no
// lock, so this belongs on the thread that runs the main loop, where GtkTrayItem's setters call
// it.
void SniTray::update_entry(std::size_t place, std::optional<std::string> text,
                           std::optional<bool> checked) {
    if (place >= m_entries.size()) return;
    SniMenuEntry& entry = m_entries[place];
    if (text && *text != entry.text) {
        entry.text = std::move(*text);
        m_changed[place].first = true;
    }
    if (checked && *checked != entry.checked) {
        entry.checked = *checked;
        m_changed[place].second = true;
    }
    const bool pending = std::any_of(m_changed.begin(), m_changed.end(), [](const auto& change) {
        return change.first || change.second;
    });
    // A nonzero id means that a flush is already scheduled and will pick up this change too: a new
    // text and a new mark set in one turn of the loop leave in a single signal.
    if (pending && m_flush_source == 0) {
        m_flush_source = g_idle_add_full(G_PRIORITY_DEFAULT, guarded<&Private::flush>,
                                         weak_data(shared_from_this()), &free_weak);
    }
}

void SniTray::flush_changes() {
    GVariantBuilder updated;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    for (std::size_t place = 0; place < m_entries.size(); ++place) {
        // These are references into m_changed, so clearing them below resets the flags for the
        // next round.
        auto& [text, check] = m_changed[place];
        if (!text && !check) continue;
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
        if (text) {
            // Escaped just as in entry_properties, so that a host sees the same label whether it
            // reads the menu or hears of the change.
            g_variant_builder_add(&properties, "{sv}", "label",
                                  g_variant_new_string(menu_label(m_entries[place].text).c_str()));
        }
        if (check) {
            g_variant_builder_add(&properties, "{sv}", "toggle-state",
                                  g_variant_new_int32(m_entries[place].checked ? 1 : 0));
        }
        // Back from place to id: a new text at place 2 is sent as id 3 with just its "label".
        g_variant_builder_add(&updated, "(ia{sv})", static_cast<gint32>(place) + 1, &properties);
        text = false;
        check = false;
    }
    // Without a destination the signal goes to every listener. No property is ever withdrawn, so
    // the second list is empty.
    g_dbus_connection_emit_signal(
        m_bus, nullptr, kMenuPath, kMenuInterface, "ItemsPropertiesUpdated",
        g_variant_new("(a(ia{sv})@a(ias))", &updated,
                      g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0)),
        nullptr);
}

}  // namespace orvane
