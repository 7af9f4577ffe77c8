// GTK's status icon as the XEmbed tray icon.
#include "shell/gtk/xembed_tray.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "common/callback_guard.h"

// Last: Xlib defines macros (Status, None, Bool) that the headers above use as names.
#include <X11/Xlib.h>

namespace orvane {

// GtkStatusIcon is deprecated in GTK 3 for want of XEmbed trays under Wayland; on X11 it is
// still the way to dock in one.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

XembedTray::XembedTray(XembedTrayOptions options, std::function<void()> left_click)
    : m_options(std::move(options)), m_left_click(std::move(left_click)) {
    if (m_options.icon != nullptr) g_object_ref(m_options.icon);
    if (m_options.menu != nullptr) g_object_ref(m_options.menu);
    m_icon = m_options.icon != nullptr ? gtk_status_icon_new_from_pixbuf(m_options.icon)
                                       : gtk_status_icon_new();
    gtk_status_icon_set_title(m_icon, m_options.title.c_str());
    gtk_status_icon_set_tooltip_text(m_icon, m_options.tooltip.c_str());
    g_signal_connect(m_icon, "button-press-event",
                     G_CALLBACK(guarded<&XembedTray::on_button_press>), this);
    g_signal_connect(m_icon, "button-release-event",
                     G_CALLBACK(guarded<&XembedTray::on_button_release>), this);
    gtk_status_icon_set_visible(m_icon, FALSE);
}

XembedTray::~XembedTray() {
    g_signal_handlers_disconnect_by_data(m_icon, this);
    gtk_status_icon_set_visible(m_icon, FALSE);
    g_object_unref(m_icon);
    if (m_options.menu != nullptr) g_object_unref(m_options.menu);
    if (m_options.icon != nullptr) g_object_unref(m_options.icon);
}

void XembedTray::set_visible(bool visible) {
    if (visible != this->visible()) gtk_status_icon_set_visible(m_icon, visible);
}

bool XembedTray::visible() const { return gtk_status_icon_get_visible(m_icon) != 0; }

bool XembedTray::embedded() const { return gtk_status_icon_is_embedded(m_icon) != 0; }

std::uint32_t XembedTray::x11_window() const { return gtk_status_icon_get_x11_window_id(m_icon); }

bool XembedTray::display_has_tray() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
    GdkScreen* screen = gdk_display_get_default_screen(display);
    const std::string selection =
        "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    return XGetSelectionOwner(
               xdisplay, gdk_x11_get_xatom_by_name_for_display(display, selection.c_str())) != None;
}

// A right click opens the menu at once, as menus do; the left button acts when it goes up, so
// GTK's own activation on the press is held back.
int XembedTray::on_button_press(GtkStatusIcon*, GdkEventButton* event, void* data) {
    auto* self = static_cast<XembedTray*>(data);
    if (gdk_event_triggers_context_menu(reinterpret_cast<GdkEvent*>(event))) {
        self->popup_menu();
        return TRUE;
    }
    return event->button == GDK_BUTTON_PRIMARY ? TRUE : FALSE;
}

int XembedTray::on_button_release(GtkStatusIcon*, GdkEventButton* event, void* data) {
    auto* self = static_cast<XembedTray*>(data);
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    if (self->m_options.menu_on_left_click) {
        self->popup_menu();
    } else if (self->m_left_click) {
        self->m_left_click();
    }
    return TRUE;
}

void XembedTray::popup_menu() {
    if (m_options.menu == nullptr) return;
    // The event being handled places the menu at the pointer and gives its grab a time.
    gtk_menu_popup_at_pointer(GTK_MENU(m_options.menu), nullptr);
}

G_GNUC_END_IGNORE_DEPRECATIONS

void stamp_user_time_now(GtkWidget* realized) {
    GdkWindow* window = realized != nullptr ? gtk_widget_get_window(realized) : nullptr;
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return;
    gdk_x11_window_set_user_time(window, gdk_x11_get_server_time(window));
}

}  // namespace orvane
