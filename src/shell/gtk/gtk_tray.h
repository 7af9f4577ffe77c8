// The tray on the Linux desktop. The icon and its menu go to a StatusNotifierItem host when the
// session bus has a StatusNotifierWatcher (KDE, GNOME with its AppIndicator extension, Xfce,
// LXQt, most panels), else to an XEmbed system tray on the display (trayer, stalonetray and the
// trays of lightweight panels). The choice is made here, and made again whenever the watcher
// comes or goes (a panel restarting): one of the two shows the icon at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/tray.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkPixbuf GdkPixbuf;

namespace orvane {

class GtkTrayItem;
class SniTray;
class XembedTray;

// Built on the main loop's thread; item setters may come from any thread and are carried
// over to it.
class GtkTrayBackend final : public TrayBackend,
                             public std::enable_shared_from_this<GtkTrayBackend> {
  public:
    GtkTrayBackend();
    ~GtkTrayBackend() override;
    GtkTrayBackend(const GtkTrayBackend&) = delete;
    GtkTrayBackend& operator=(const GtkTrayBackend&) = delete;

    Result<std::shared_ptr<TrayMenuItem>> create_item(std::string_view id, const std::string& text,
                                                      TrayItemKind kind) override;
    Status create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& entries) override;
    // Fails when the desktop has neither kind of tray now ("no tray host: …"); the icon is then
    // kept ready and appears as soon as a watcher or a tray manager does.
    Status build_icon(TrayIconDefinition definition) override;

    enum class Host { none, status_notifier, xembed };
    // Which of the two is asked to show the icon now.
    Host host() const;

    // For checks on a real display and bus (null before the icon is built).
    GtkWidget* menu_widget() const { return m_menu; }
    const SniTray* status_notifier() const { return m_sni.get(); }
    const XembedTray* xembed() const { return m_xembed.get(); }

  private:
    friend class GtkTrayItem;
    void item_activated(const std::string& id);
    void item_changed(const GtkTrayItem& item);
    void left_click();
    // Opens the menu at this screen point, for a host that asks for it.
    void popup_menu_at(int x, int y);
    void choose_host();
    // Before a click's handler runs (see stamp_user_time_now).
    void stamp_user_time();

    std::vector<std::shared_ptr<GtkTrayItem>> m_items;
    std::vector<GtkTrayItem*> m_menu_entries;  // the menu, top to bottom
    GtkWidget* m_menu = nullptr;               // one reference owned
    GtkWidget* m_time_keeper = nullptr;        // one reference owned
    std::shared_ptr<SniTray> m_sni;
    std::unique_ptr<XembedTray> m_xembed;
    TrayIconDefinition m_definition;
};

}  // namespace orvane
