// The tray icon as a StatusNotifierItem of our own on the session bus, with its menu exported as
// a com.canonical.dbusmenu object: the panel (the StatusNotifierWatcher's host) draws the icon
// and the menu and calls back Activate for a left click and Event for a chosen item.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "shell/tray.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;
typedef struct _GdkPixbuf GdkPixbuf;

namespace orvane {

// One entry of the exported menu; its menu id is its place in the menu plus one (0 is the root).
struct SniMenuEntry {
    std::string id;
    TrayItemKind kind = TrayItemKind::text;
    std::string text;
    bool checked = false;
};

struct SniTrayOptions {
    std::string id;
    std::string title;
    std::string tooltip;
    // Exported as the icon's pixmaps in a few sizes; none when null.
    GdkPixbuf* icon = nullptr;
    // Tells the host to open the menu on a left click instead of calling Activate.
    bool item_is_menu = false;
};

// Called on the main loop's thread.
struct SniTrayHandlers {
    // Activate: a left click on the icon.
    std::function<void()> activate;
    // ContextMenu: a host without a menu of its own asks us to open ours at this screen point.
    std::function<void(int x, int y)> context_menu;
    // Event "clicked" on the entry at this place.
    std::function<void(std::size_t place)> menu_clicked;
    // Whether a host now shows the icon: the item is registered with a watcher that has a host.
    std::function<void(bool shown)> shown_changed;
};

// Lives on the main loop's thread: every call and every handler runs there.
class SniTray final : public std::enable_shared_from_this<SniTray> {
  public:
    // Exports the item and its menu on `bus` under a name of its own and follows the watcher:
    // it registers whenever org.kde.StatusNotifierWatcher gets an owner, now or later.
    static Result<std::shared_ptr<SniTray>> create(GDBusConnection* bus, SniTrayOptions options,
                                                   std::vector<SniMenuEntry> entries,
                                                   SniTrayHandlers handlers);
    ~SniTray();
    SniTray(const SniTray&) = delete;
    SniTray& operator=(const SniTray&) = delete;

    // Whether a host shows the icon, as far as is known: from `create` on it is assumed while
    // the watcher has an owner, until its answer to the registration says otherwise.
    bool shown() const { return m_shown; }
    // The bus name the item is registered under.
    const std::string& service() const { return m_service; }

    // A changed text or check mark of the entry at `place`; hosts are told once per turn of the
    // main loop, with only what changed.
    void update_entry(std::size_t place, std::optional<std::string> text,
                      std::optional<bool> checked);

  private:
    struct Private;
    SniTray(GDBusConnection* bus, SniTrayOptions options, std::vector<SniMenuEntry> entries,
            SniTrayHandlers handlers);
    Status export_objects();
    void watcher_appeared();
    void watcher_vanished();
    void register_with_watcher();
    void read_host_registered();
    void set_shown(bool shown);
    void flush_changes();
    friend struct Private;

    GDBusConnection* m_bus;  // one reference owned
    SniTrayOptions m_options;
    std::vector<SniMenuEntry> m_entries;
    SniTrayHandlers m_handlers;
    std::vector<std::vector<std::uint8_t>> m_pixmaps;  // ARGB, network byte order
    std::vector<int> m_pixmap_sizes;
    std::string m_service;
    std::string m_watcher_owner;
    bool m_owns_name = false;
    bool m_shown = false;
    unsigned m_item_object = 0;
    unsigned m_menu_object = 0;
    unsigned m_watch = 0;
    unsigned m_host_registered_signal = 0;
    unsigned m_host_unregistered_signal = 0;
    unsigned m_flush_source = 0;
    std::uint32_t m_revision = 1;
    // Places whose text or check mark changed since the hosts were last told: text, check.
    std::vector<std::pair<bool, bool>> m_changed;
    GCancellable* m_cancellable = nullptr;
};

}  // namespace orvane
