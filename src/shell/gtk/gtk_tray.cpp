// The AppIndicator tray and its GtkMenu.
#include "shell/gtk/gtk_tray.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace orvane {

extern const unsigned char kTrayIconPng[];
extern const std::size_t kTrayIconPng_size;

namespace {

constexpr const char* kApplicationIconName = "orvane-tray";

// The desktop loads tray icons from files: the application's own icon is written to the user's
// runtime folder (replaced whole, never half-written). Returns its folder; none on failure.
std::optional<std::filesystem::path> write_application_icon() {
    const std::filesystem::path dir = std::filesystem::path(g_get_user_runtime_dir()) / "orvane";
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return std::nullopt;
    const std::filesystem::path file = dir / (std::string(kApplicationIconName) + ".png");
    GError* error = nullptr;
    if (!g_file_set_contents(file.c_str(), reinterpret_cast<const gchar*>(kTrayIconPng),
                             static_cast<gssize>(kTrayIconPng_size), &error)) {
        g_error_free(error);
        return std::nullopt;
    }
    return dir;
}

// Runs `work` on the thread that owns the default main context: at once when that is the
// calling thread, else queued to it. Never waits.
void on_main_loop(std::function<void()> work) {
    auto* task = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace

class GtkTrayItem final : public TrayMenuItem, public std::enable_shared_from_this<GtkTrayItem> {
  public:
    GtkTrayItem(std::weak_ptr<GtkTrayBackend> owner, std::string id, TrayItemKind kind,
                const std::string& text)
        : m_owner(std::move(owner)), m_id(std::move(id)), m_kind(kind) {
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
        g_object_ref_sink(m_widget);
        if (kind != TrayItemKind::separator) {
            m_activate_handler =
                g_signal_connect(m_widget, "activate", G_CALLBACK(&GtkTrayItem::on_activate), this);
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
        on_main_loop([self = shared_from_this(), text] {
            gtk_menu_item_set_label(GTK_MENU_ITEM(self->m_widget), text.c_str());
        });
    }

    void set_checked(bool checked) override {
        if (m_kind != TrayItemKind::check) return;
        on_main_loop([self = shared_from_this(), checked] {
            // Setting the mark in code must not look like the user's click.
            g_signal_handler_block(self->m_widget, self->m_activate_handler);
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(self->m_widget), checked);
            g_signal_handler_unblock(self->m_widget, self->m_activate_handler);
        });
    }

    GtkWidget* widget() const { return m_widget; }
    const std::string& id() const { return m_id; }

  private:
    static void on_activate(GtkMenuItem*, gpointer self) {
        auto* item = static_cast<GtkTrayItem*>(self);
        if (auto owner = item->m_owner.lock()) owner->item_activated(item->m_id);
    }

    std::weak_ptr<GtkTrayBackend> m_owner;
    std::string m_id;
    TrayItemKind m_kind;
    GtkWidget* m_widget = nullptr;
    gulong m_activate_handler = 0;
};

GtkTrayBackend::~GtkTrayBackend() {
    m_items.clear();
    if (m_indicator != nullptr) g_object_unref(m_indicator);
    if (m_menu != nullptr) g_object_unref(m_menu);
}

Result<std::shared_ptr<TrayMenuItem>> GtkTrayBackend::create_item(std::string_view id,
                                                                  const std::string& text,
                                                                  TrayItemKind kind) {
    if (!g_main_context_is_owner(g_main_context_default())) {
        return fail("the tray is built on the main loop's thread");
    }
    auto item = std::make_shared<GtkTrayItem>(weak_from_this(), std::string(id), kind, text);
    m_items.push_back(item);
    return std::shared_ptr<TrayMenuItem>(item);
}

Status GtkTrayBackend::create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& entries) {
    if (m_menu != nullptr) return fail("the menu exists already");
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    for (const auto& entry : entries) {
        for (const auto& item : m_items) {
            if (item.get() == entry.get())
                gtk_menu_shell_append(GTK_MENU_SHELL(menu), item->widget());
        }
    }
    gtk_widget_show_all(menu);
    m_menu = menu;
    return {};
}

Status GtkTrayBackend::build_icon(TrayIconDefinition definition) {
    if (m_menu == nullptr) return fail("no menu");
    if (m_indicator != nullptr) return fail("the tray icon exists already");
    // The indicator lives on the session bus; without one it could only print warnings of its
    // own, so the tray does not start and says why once.
    GError* bus_error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &bus_error);
    if (bus == nullptr) {
        std::string cause = bus_error != nullptr ? bus_error->message : "unknown error";
        if (bus_error != nullptr) g_error_free(bus_error);
        return fail("no session bus: " + cause);
    }
    g_object_unref(bus);
    // A name from the icon theme, an image file, or (none given) the application's own icon.
    // (An icon theme path beside a name crashes the library's fallback icon without a tray
    // host; a whole file path does not.)
    std::string icon_name = definition.icon;
    if (icon_name.empty()) {
        if (auto dir = write_application_icon()) {
            icon_name = (*dir / (std::string(kApplicationIconName) + ".png")).string();
        }
    }
    AppIndicator* indicator = app_indicator_new(definition.id.c_str(), icon_name.c_str(),
                                                APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (indicator == nullptr) return fail("the desktop refused the indicator");
    app_indicator_set_title(indicator, definition.tooltip.c_str());
    app_indicator_set_menu(indicator, GTK_MENU(m_menu));
    for (const auto& item : m_items) {
        if (item->id() == definition.secondary_activate_item) {
            app_indicator_set_secondary_activate_target(indicator, item->widget());
        }
    }
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    m_indicator = indicator;
    m_definition = std::move(definition);
    return {};
}

void GtkTrayBackend::item_activated(const std::string& id) {
    if (m_definition.on_menu_item) m_definition.on_menu_item(id);
}

}  // namespace orvane
