// The tray's items and GtkMenu, and the choice between a StatusNotifierItem host and an XEmbed
// system tray.
#include "shell/gtk/gtk_tray.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <functional>
#include <utility>

#include "common/callback_guard.h"
#include "platform/gtk/gobject_ptr.h"
#include "shell/gtk/sni_tray.h"
#include "shell/gtk/xembed_tray.h"

namespace orvane {

// Builds the tray menu from GTK items and shows the icon through an SniTray or an XembedTray,
// which are kept side by side so that either can take over. The order is create_item for the
// entries, create_menu once, then build_icon, which refuses to run without a menu. Clicks from
// both hosts end in left_click or item_activated, which call the handlers of the stored
// definition. Item setters work the other way: they move to the main loop's thread, change the
// widget and pass the new state to the SniTray, while the XembedTray is given the GtkMenu itself.
extern const unsigned char kTrayIconPng[];
extern const std::size_t kTrayIconPng_size;

namespace {

// Runs `work` on the thread that owns the default main context: at once when that is the
// calling thread, else queued to it. Never waits.
void on_main_loop(std::function<void()> work) {
    // The closure lives on the heap because this function may return before it has run; the
    // destroy notify below frees it whether it ran at once or was queued.
    auto* task = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            guard_callback([data] { (*static_cast<std::function<void()>*>(data))(); });
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The application's own icon, which travels inside the executable.
GObjectPtr<GdkPixbuf> application_icon() {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader) return nullptr;
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), kTrayIconPng, kTrayIconPng_size, nullptr) != 0;
    // Closing comes whatever the write returned: a loader must not be released open, and closing
    // is what reports an image cut short.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr) != 0;
    if (!written || !closed) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (pixbuf == nullptr) return nullptr;
    // The loader owns the pixbuf it hands out, so the result takes a reference of its own before
    // the loader goes at the end of this scope.
    return GObjectPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pixbuf)));
}

// The icon the definition names: an image file, a name of the icon theme, or (none given, or
// not found) the application's own.
GObjectPtr<GdkPixbuf> icon_for(const std::string& icon) {
    if (!icon.empty()) {
        GdkPixbuf* found = nullptr;
        // A slash makes it a path: "icons/a.png" is read as a file, while a plain "a.png" is
        // looked up in the theme and not in the working directory.
        if (icon.find('/') != std::string::npos) {
            found = gdk_pixbuf_new_from_file(icon.c_str(), nullptr);
        } else {
            // 128 is also the largest pixmap an SniTray makes of this icon, so none of its sizes
            // has to be scaled up.
            found = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), icon.c_str(), 128,
                                             GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
        }
        if (found != nullptr) return GObjectPtr<GdkPixbuf>(found);
    }
    return application_icon();
}

}  // namespace

// One menu entry: a GTK widget with a copy of its text and mark, from which entry() makes the
// snapshot for the SniTray. It must be held by a shared_ptr, because the setters use
// shared_from_this to keep it alive until their queued work has run. The backend owns it through
// m_items, so the way back is a weak pointer; a strong one would make a cycle.
class GtkTrayItem final : public TrayMenuItem, public std::enable_shared_from_this<GtkTrayItem> {
  public:
    GtkTrayItem(std::weak_ptr<GtkTrayBackend> owner, std::string id, TrayItemKind kind,
                const std::string& text)
        : m_owner(std::move(owner)), m_id(std::move(id)), m_kind(kind), m_text(text) {
        switch (kind) {
            case TrayItemKind::text:
                m_widget = gtk_menu_item_new_with_label(text.c_str());
                break;
            case TrayItemKind::check:
                m_widget = gtk_check_menu_item_new_with_label(text.c_str());
                break;
            case TrayItemKind::separator:
                m_widget = gtk_separator_menu_item_new();
                break;
        }
        // A new widget's reference is floating. Sinking it makes this object an owner, so the
        // widget outlasts the menu if the item does.
        g_object_ref_sink(m_widget);
        // A separator has nothing to activate, so its handler id stays 0. The raw `this` given as
        // user data is sound because the destructor disconnects the handler.
        if (kind != TrayItemKind::separator) {
            m_activate_handler = g_signal_connect(
                m_widget, "activate", G_CALLBACK(guarded<&GtkTrayItem::on_activate>), this);
        }
    }
    ~GtkTrayItem() override {
        // The menu's destruction may have disconnected it already.
        if (m_activate_handler != 0 &&
            g_signal_handler_is_connected(m_widget, m_activate_handler)) {
            g_signal_handler_disconnect(m_widget, m_activate_handler);
        }
        g_object_unref(m_widget);
    }
    GtkTrayItem(const GtkTrayItem&) = delete;
    GtkTrayItem& operator=(const GtkTrayItem&) = delete;

    void set_text(const std::string& text) override {
        if (m_kind == TrayItemKind::separator) return;
        // The text is copied and the item held strongly, since the caller may be on another thread
        // and done before this runs. The fields are written without a lock, so entry() has to be
        // called on the main loop's thread too.
        on_main_loop([self = shared_from_this(), text] {
            self->m_text = text;
            gtk_menu_item_set_label(GTK_MENU_ITEM(self->m_widget), text.c_str());
            if (auto owner = self->m_owner.lock()) owner->item_changed(*self);
        });
    }

    void set_checked(bool checked) override {
        if (m_kind != TrayItemKind::check) return;
        on_main_loop([self = shared_from_this(), checked] {
            // A click on the widget does not change m_checked; only this line does, so the mark
            // sent to the SniTray follows what the application sets.
            self->m_checked = checked;
            // Setting the mark in code must not look like the user's click.
            g_signal_handler_block(self->m_widget, self->m_activate_handler);
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(self->m_widget), checked);
            // GLib counts blocks, so the one above needs exactly this one unblock, or later clicks
            // would be lost.
            g_signal_handler_unblock(self->m_widget, self->m_activate_handler);
            if (auto owner = self->m_owner.lock()) owner->item_changed(*self);
        });
    }

    GtkWidget* widget() const { return m_widget; }
    const std::string& id() const { return m_id; }
    SniMenuEntry entry() const { return SniMenuEntry{m_id, m_kind, m_text, m_checked}; }
    // Its place in the menu, once the menu is built.
    std::size_t place = static_cast<std::size_t>(-1);

  private:
    static void on_activate(GtkMenuItem*, gpointer self) {
        auto* item = static_cast<GtkTrayItem*>(self);
        if (auto owner = item->m_owner.lock()) owner->item_activated(item->m_id);
    }

    std::weak_ptr<GtkTrayBackend> m_owner;
    std::string m_id;
    TrayItemKind m_kind;
    std::string m_text;
    bool m_checked = false;
    GtkWidget* m_widget = nullptr;
    gulong m_activate_handler = 0;
};

GtkTrayBackend::GtkTrayBackend() = default;

GtkTrayBackend::~GtkTrayBackend() {
    // The hosts go first, as the XembedTray was given m_menu, and the raw pointers in
    // m_menu_entries go before the items they point to.
    m_sni.reset();
    m_xembed.reset();
    m_menu_entries.clear();
    m_items.clear();
    if (m_menu != nullptr) {
        // Destroying the menu detaches it from its children and the screen; the unref then drops
        // the reference taken in create_menu.
        gtk_widget_destroy(m_menu);
        g_object_unref(m_menu);
    }
    if (m_time_keeper != nullptr) {
        gtk_widget_destroy(m_time_keeper);
        g_object_unref(m_time_keeper);
    }
}

Result<std::shared_ptr<TrayMenuItem>> GtkTrayBackend::create_item(std::string_view id,
                                                                  const std::string& text,
                                                                  TrayItemKind kind) {
    // This holds only while the calling thread has acquired the default context, so a call from
    // the right thread fails as well if it does not hold the context yet.
    if (!g_main_context_is_owner(g_main_context_default())) {
        return fail("the tray is built on the main loop's thread");
    }
    // weak_from_this is empty unless a shared_ptr owns the backend; the item's clicks and changes
    // would then reach nobody.
    auto item = std::make_shared<GtkTrayItem>(weak_from_this(), std::string(id), kind, text);
    m_items.push_back(item);
    return std::shared_ptr<TrayMenuItem>(item);
}

// Entries are matched by address with the items made here, and one that is not among them is
// skipped without an error. An item's place equals its index in m_menu_entries, which is also the
// SniTray's index: the third item has place 2.
Status GtkTrayBackend::create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& entries) {
    if (m_menu != nullptr) return fail("the menu exists already");
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    for (const auto& entry : entries) {
        for (const auto& item : m_items) {
            if (item.get() != entry.get()) continue;
            item->place = m_menu_entries.size();
            m_menu_entries.push_back(item.get());
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), item->widget());
        }
    }
    // For a GtkMenu this shows the items but not the menu, which waits for a popup.
    gtk_widget_show_all(menu);
    m_menu = menu;
    return {};
}

Status GtkTrayBackend::build_icon(TrayIconDefinition definition) {
    if (m_menu == nullptr) return fail("no menu");
    // m_xembed is set even when this function ends in the "no tray host" failure, so a second call
    // is refused after that too.
    if (m_xembed) return fail("the tray icon exists already");
    m_definition = std::move(definition);
    const GObjectPtr<GdkPixbuf> icon = icon_for(m_definition.icon);

    // Realized but never on screen, this widget provides a window for stamp_user_time_now.
    m_time_keeper = gtk_invisible_new();
    g_object_ref_sink(m_time_keeper);
    gtk_widget_add_events(m_time_keeper, GDK_PROPERTY_CHANGE_MASK);
    gtk_widget_realize(m_time_keeper);

    // The handlers below belong to objects the backend owns, so they hold it weakly; a strong
    // pointer would keep the backend alive through its own members.
    std::weak_ptr<GtkTrayBackend> weak = weak_from_this();
    // The cause named in the failure at the end. This default stands when the SniTray was made but
    // is not shown.
    std::string no_watcher = "no StatusNotifierWatcher on the session bus";
    GError* bus_error = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &bus_error));
    if (!bus) {
        no_watcher = std::string("no session bus (") +
                     (bus_error != nullptr ? bus_error->message : "unknown error") + ")";
        if (bus_error != nullptr) g_error_free(bus_error);
    } else {
        std::vector<SniMenuEntry> entries;
        // Taken in menu order, so that a place reported by the SniTray is an index into
        // m_menu_entries.
        for (const GtkTrayItem* item : m_menu_entries) entries.push_back(item->entry());
        SniTrayHandlers handlers;
        handlers.activate = [weak] {
            if (auto self = weak.lock()) self->left_click();
        };
        handlers.context_menu = [weak](int x, int y) {
            auto self = weak.lock();
            if (!self) return;
            self->popup_menu_at(x, y);
        };
        // A click from the bus menu does not pass through the GTK widget, so no "activate" is
        // emitted and the id is looked up by place.
        handlers.menu_clicked = [weak](std::size_t place) {
            auto self = weak.lock();
            if (!self || place >= self->m_menu_entries.size()) return;
            self->stamp_user_time();
            self->item_activated(self->m_menu_entries[place]->id());
        };
        handlers.shown_changed = [weak](bool) {
            if (auto self = weak.lock()) self->choose_host();
        };
        auto sni = SniTray::create(
            bus.get(),
            SniTrayOptions{m_definition.id, m_definition.tooltip, m_definition.tooltip, icon.get(),
                           m_definition.menu_on_left_click},
            std::move(entries), std::move(handlers));
        if (sni) {
            m_sni = std::move(*sni);
        } else {
            no_watcher = sni.error();
        }
    }

    // Made even beside a working SniTray, so that it can take over as soon as the watcher goes.
    m_xembed = std::make_unique<XembedTray>(
        XembedTrayOptions{m_definition.tooltip, m_definition.tooltip, icon.get(), m_menu,
                          m_definition.menu_on_left_click},
        [weak] {
            if (auto self = weak.lock()) self->left_click();
        });
    choose_host();
    // host() tells which of the two is asked to show the icon, not whether an XEmbed tray is there
    // to take it, hence the second question.
    if (host() == Host::status_notifier || XembedTray::display_has_tray()) return {};
    return fail("no tray host: " + no_watcher +
                " and no XEmbed system tray on the display; the icon appears when either starts");
}

GtkTrayBackend::Host GtkTrayBackend::host() const {
    if (m_sni && m_sni->shown()) return Host::status_notifier;
    if (m_xembed && m_xembed->visible()) return Host::xembed;
    return Host::none;
}

void GtkTrayBackend::choose_host() {
    // A StatusNotifierItem host wins: a desktop with both (an XEmbed proxy beside the watcher)
    // would otherwise show the icon twice.
    if (m_xembed) m_xembed->set_visible(!(m_sni && m_sni->shown()));
}

void GtkTrayBackend::left_click() {
    stamp_user_time();
    if (m_definition.on_icon_event) m_definition.on_icon_event(TrayIconEvent::left_click_up);
}

void GtkTrayBackend::stamp_user_time() { stamp_user_time_now(m_time_keeper); }

void GtkTrayBackend::popup_menu_at(int x, int y) {
    // The request came over the bus, not as an event of ours: the menu is given a right-button
    // press of its own to place itself and take the pointer with.
    GdkWindow* root = gdk_get_default_root_window();
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(root));
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own.
    trigger->button.window = GDK_WINDOW(g_object_ref(root));
    trigger->button.button = GDK_BUTTON_SECONDARY;
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.x_root = x;
    trigger->button.y_root = y;
    if (seat != nullptr) gdk_event_set_device(trigger, gdk_seat_get_pointer(seat));
    // The menu's top left corner goes to this one-pixel rectangle: a request for (800, 20) opens
    // it there, unless GTK has to move it to fit the screen.
    const GdkRectangle point{x, y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(m_menu), root, &point, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
}

// Clicks in the GtkMenu and in the bus menu meet here. Before build_icon has stored a definition
// they lead nowhere.
void GtkTrayBackend::item_activated(const std::string& id) {
    if (m_definition.on_menu_item) m_definition.on_menu_item(id);
}

void GtkTrayBackend::item_changed(const GtkTrayItem& item) {
    if (!m_sni) return;
    const SniMenuEntry entry = item.entry();
    // An item left out of the menu still has the place -1, as std::size_t the largest value, and
    // update_entry drops it as out of range. Text and mark are both passed; update_entry finds out
    // which one changed.
    m_sni->update_entry(item.place, entry.text, entry.checked);
}

}  // namespace orvane
