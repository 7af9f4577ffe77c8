// The tray icon in an XEmbed system tray (trayer, stalonetray, the trays of lightweight panels),
// for sessions without a StatusNotifierWatcher: GTK's status icon, which docks itself whenever
// the display has a tray manager, now or later.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

typedef struct _GtkStatusIcon GtkStatusIcon;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _GdkEventButton GdkEventButton;

namespace orvane {

struct XembedTrayOptions {
    std::string title;
    std::string tooltip;
    GdkPixbuf* icon = nullptr;  // a reference is taken
    // The menu a right click opens (a reference is taken).
    GtkWidget* menu = nullptr;
    bool menu_on_left_click = false;
};

// Lives on the main loop's thread.
class XembedTray {
  public:
    // `left_click` runs when the left button is released over the icon.
    XembedTray(XembedTrayOptions options, std::function<void()> left_click);
    ~XembedTray();
    XembedTray(const XembedTray&) = delete;
    XembedTray& operator=(const XembedTray&) = delete;

    // Offered to the tray manager or withdrawn from it.
    void set_visible(bool visible);
    bool visible() const;
    // Whether a tray manager holds the icon now.
    bool embedded() const;
    // The icon's own X window (0 before it is docked) and GTK's icon, for checks on a real
    // display.
    std::uint32_t x11_window() const;
    GtkStatusIcon* status_icon() const { return m_icon; }

    // Whether the display has an XEmbed tray manager (the _NET_SYSTEM_TRAY_S<n> selection).
    static bool display_has_tray();

  private:
    static int on_button_press(GtkStatusIcon*, GdkEventButton* event, void* self);
    static int on_button_release(GtkStatusIcon*, GdkEventButton* event, void* self);
    void popup_menu();

    XembedTrayOptions m_options;
    std::function<void()> m_left_click;
    GtkStatusIcon* m_icon = nullptr;  // one reference owned
};

// Takes the X server's time now as the user's last action, on the realized widget's display:
// a window shown for a click that reached us over the bus (not as an X event of ours) is then
// allowed the focus.
void stamp_user_time_now(GtkWidget* realized);

}  // namespace orvane
