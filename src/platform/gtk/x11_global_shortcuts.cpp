// X11 key grabs for the global shortcuts: XGrabKey on the root window for every lock-key
// variant, errors trapped per registration, presses read by a GDK filter on the root window.
#include "platform/gtk/x11_global_shortcuts.h"

#include <gtk/gtk.h>

#include <utility>

#include "common/callback_guard.h"

// Xlib last: it defines macros (Status, None, ...) that clash with our names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#undef Status

namespace orvane {

namespace {

// Turns accelerators into passive X key grabs on the root window and reports their presses and
// releases to one handler. Registering and unregistering go through the queue to the main thread,
// where the list of grabs is edited; the root-window filter reads that list on the same thread, so
// it needs no lock. An event belongs to a grab when its keycode and the four modifiers in this
// mask agree, whatever the lock keys say. The filter is installed with the raw address of the
// object, so it must be gone before the object is.
constexpr unsigned kRelevantModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

unsigned x_modifiers(std::uint32_t bits) {
    unsigned mask = 0;
    if (bits & modifier::shift) mask |= ShiftMask;
    if (bits & modifier::control) mask |= ControlMask;
    if (bits & modifier::alt) mask |= Mod1Mask;
    if (bits & modifier::super) mask |= Mod4Mask;
    return mask;
}

// Null when no display is open or GDK runs on another backend such as Wayland; the
// GDK_DISPLAY_XDISPLAY accessor is valid only for an X11 display.
GdkDisplay* x11_display() {
    GdkDisplay* display = gdk_display_get_default();
    return display != nullptr && GDK_IS_X11_DISPLAY(display) ? display : nullptr;
}

// The modifier bit that the key of `keysym` is mapped to, or 0.
unsigned modifier_of(Display* xdisplay, KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(xdisplay, keysym);
    if (code == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(xdisplay);
    if (map == nullptr) return 0;
    unsigned found = 0;
    for (int mod = 0; mod < 8 && found == 0; ++mod) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            // The map holds eight rows of max_keypermod keycodes, one row per modifier bit. With 4
            // keys per row, a match at index 17 is in row 4 and gives 1 << 4 = 16, which is
            // Mod2Mask.
            if (map->modifiermap[mod * map->max_keypermod + k] == code) {
                found = 1u << mod;
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return found;
}

GdkFilterReturn root_filter(GdkXEvent* xevent, GdkEvent* event, gpointer self) {
    return static_cast<GdkFilterReturn>(X11GlobalShortcuts::filter(xevent, event, self));
}

}  // namespace

X11GlobalShortcuts::X11GlobalShortcuts(std::shared_ptr<MainQueue> queue, ShortcutHandler handler)
    : m_queue(std::move(queue)), m_handler(std::move(handler)) {}

Result<std::unique_ptr<X11GlobalShortcuts>> X11GlobalShortcuts::create(
    std::shared_ptr<MainQueue> queue, ShortcutHandler handler) {
    if (x11_display() == nullptr) return fail("global shortcuts need an X11 display");
    std::unique_ptr<X11GlobalShortcuts> shortcuts(
        new X11GlobalShortcuts(std::move(queue), std::move(handler)));
    shortcuts->m_time_keeper = gtk_invisible_new();
    // A reference of our own keeps the pointer valid through gtk_widget_destroy in the destructor,
    // which gives it up afterwards.
    g_object_ref_sink(shortcuts->m_time_keeper);
    // Realizing creates the GdkWindow that the filter stamps with the key time; an unrealized
    // widget has none.
    gtk_widget_realize(shortcuts->m_time_keeper);
    gdk_window_add_filter(gdk_get_default_root_window(), guarded<root_filter>, shortcuts.get());
    return shortcuts;
}

X11GlobalShortcuts::~X11GlobalShortcuts() {
    auto teardown = [this]() -> Status {
        ungrab_all();
        // GDK finds a filter by function and data together, so both must equal what create passed.
        gdk_window_remove_filter(gdk_get_default_root_window(), guarded<root_filter>, this);
        if (m_time_keeper != nullptr) {
            gtk_widget_destroy(m_time_keeper);
            g_object_unref(m_time_keeper);
        }
        // MainQueue::call builds its "shell stopped" answer in the return type of the work, so
        // this answers an empty Status instead of void.
        return {};
    };
    (void)m_queue->call(teardown);
}

Status X11GlobalShortcuts::register_shortcut(const Accelerator& accelerator) {
    // The accelerator is copied into the task. On the main thread the work runs directly instead
    // of being queued, so a handler can register from inside a key press without waiting on
    // itself.
    return m_queue->call([this, accelerator] { return grab(accelerator); });
}

void X11GlobalShortcuts::unregister_all() {
    (void)m_queue->call([this]() -> Status {
        ungrab_all();
        return {};
    });
}

std::vector<unsigned> X11GlobalShortcuts::lock_variants() const {
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(x11_display());
    std::vector<unsigned> locks = {LockMask};
    for (KeySym key : {static_cast<KeySym>(XK_Num_Lock), static_cast<KeySym>(XK_Scroll_Lock)}) {
        const unsigned mask = modifier_of(xdisplay, key);
        // A lock key on a modifier the shortcut itself uses cannot be told apart from it.
        if (mask != 0 && (mask & kRelevantModifiers) == 0 && mask != LockMask) {
            locks.push_back(mask);
        }
    }
    std::vector<unsigned> variants;
    // Counts through all subsets of the locks, one bit per entry. With Caps Lock as LockMask (2)
    // and Num Lock on Mod2Mask (16), the rounds give 0, 2, 16 and 18; X matches modifiers exactly,
    // so each of these needs its own grab.
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        unsigned mask = 0;
        for (std::size_t i = 0; i < locks.size(); ++i) {
            if (subset & (1u << i)) mask |= locks[i];
        }
        variants.push_back(mask);
    }
    return variants;
}

Status X11GlobalShortcuts::grab(const Accelerator& accelerator) {
    GdkDisplay* display = x11_display();
    if (display == nullptr) return fail("global shortcuts need an X11 display");
    for (const Grab& held : m_grabs) {
        // A combination that is already held counts as registered: no new X request and no second
        // entry in the list.
        if (held.accelerator == accelerator) return {};
    }
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    const Window root = GDK_WINDOW_XID(gdk_get_default_root_window());
    const KeyCode keycode = XKeysymToKeycode(xdisplay, accelerator.keysym);
    if (keycode == 0) {
        return fail("no key on this keyboard for " + accelerator_text(accelerator));
    }
    const unsigned modifiers = x_modifiers(accelerator.modifiers);
    const std::vector<unsigned> variants = lock_variants();

    gdk_x11_display_error_trap_push(display);
    for (unsigned lock : variants) {
        XGrabKey(xdisplay, keycode, modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
    }
    // XGrabKey only queues a request, and a refusal comes back later as an X error. Popping the
    // trap waits for the server first, so errors from all variants are in by now, reported as a
    // single code. Outside a trap, GDK's own error handler would end the program.
    const int error = gdk_x11_display_error_trap_pop(display);
    if (error != 0) {
        // Whatever part of the grab went through is given back.
        gdk_x11_display_error_trap_push(display);
        // The single code does not tell which variants were granted, so all are released; X
        // ignores an ungrab for a combination this client does not hold.
        for (unsigned lock : variants) XUngrabKey(xdisplay, keycode, modifiers | lock, root);
        XSync(xdisplay, False);  // the keys are free on return
        gdk_x11_display_error_trap_pop_ignored(display);
        if (error == BadAccess) {
            return fail(accelerator_text(accelerator) + " is already grabbed by another client");
        }
        char text[128] = {};
        XGetErrorText(xdisplay, error, text, sizeof text - 1);
        return fail("grab " + accelerator_text(accelerator) + ": " + text);
    }
    m_grabs.push_back(Grab{accelerator, keycode, modifiers});
    return {};
}

void X11GlobalShortcuts::ungrab_all() {
    GdkDisplay* display = x11_display();
    if (display == nullptr || m_grabs.empty()) {
        m_grabs.clear();
        return;
    }
    Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    const Window root = GDK_WINDOW_XID(gdk_get_default_root_window());
    const std::vector<unsigned> variants = lock_variants();
    gdk_x11_display_error_trap_push(display);
    for (const Grab& grab : m_grabs) {
        for (unsigned lock : variants) {
            XUngrabKey(xdisplay, grab.keycode, grab.modifiers | lock, root);
        }
    }
    XSync(xdisplay, False);  // the keys are free on return
    gdk_x11_display_error_trap_pop_ignored(display);
    m_grabs.clear();
}

int X11GlobalShortcuts::filter(void* raw_xevent, void*, void* data) {
    auto* self = static_cast<X11GlobalShortcuts*>(data);
    const XEvent* xevent = static_cast<const XEvent*>(raw_xevent);
    if (xevent->type != KeyPress && xevent->type != KeyRelease) return GDK_FILTER_CONTINUE;
    const XKeyEvent& key = xevent->xkey;
    // Drops the lock keys and pointer buttons. Ctrl+K with Num Lock on arrives as 4 | 16 = 20 and
    // becomes 4, the value stored when it was grabbed.
    const unsigned modifiers = key.state & kRelevantModifiers;
    const Grab* match = nullptr;
    for (const Grab& grab : self->m_grabs) {
        if (grab.keycode == static_cast<int>(key.keycode) && grab.modifiers == modifiers) {
            match = &grab;
            break;
        }
    }
    if (match == nullptr) return GDK_FILTER_CONTINUE;
    const bool pressed = xevent->type == KeyPress;
    if (pressed && self->m_time_keeper != nullptr) {
        // GTK presents windows with the display's latest user time; this is that time.
        gdk_x11_window_set_user_time(gtk_widget_get_window(self->m_time_keeper),
                                     static_cast<guint32>(key.time));
    }
    // Copied out first: the handler may change the grabs.
    const ShortcutPress press{match->accelerator,
                              pressed ? ShortcutKeyState::pressed : ShortcutKeyState::released,
                              static_cast<std::uint32_t>(key.time)};
    // The local copy keeps the callable alive during the call even if the handler destroys this
    // object, and self is not touched afterwards.
    if (ShortcutHandler handler = self->m_handler) handler(press);
    return GDK_FILTER_REMOVE;
}

}  // namespace orvane
