// The source-window switch over XCB: a connection of its own per switch, errors reported per
// request (a window that closes during the lookup is simply skipped), nothing shared with GDK.
#include "platform/gtk/x11_window_activation.h"

#include <glib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "common/try.h"

namespace orvane {
namespace {

// Finds the window a target describes, asks the window manager to bring it forward and waits until
// the switch shows. Each activation opens its own connection, interns its atoms once and gathers
// the managed windows with their pid, names and title; the choice is then made on that list alone,
// without talking to X. The restore and activation requests follow, and the active-window property
// is polled until it names the chosen window or the time is up. Property reads treat a vanished
// window as missing data, so one closing window does not end the lookup.
std::string folded(const std::string& text) {
    g_autofree gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    g_autofree gchar* fold = g_utf8_casefold(valid, -1);
    return fold;
}

struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

class Display {
  public:
    static Result<Display> open() {
        int screen_number = 0;
        // xcb_connect returns an object even when it fails, and that one has to be disconnected
        // too, so it gets its owner before the error check.
        Connection connection(xcb_connect(nullptr, &screen_number));
        if (xcb_connection_has_error(connection.get()) != 0) {
            return fail("window switch failed: cannot connect to the X display");
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
        // The number comes from the display name: for ":0.1" it is 1, and one step reaches the
        // second screen. A number past the last screen leaves rem at 0, which is caught below.
        for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
        if (screens.rem == 0) return fail("window switch failed: no X screen");
        return Display(std::move(connection), screens.data->root);
    }

    xcb_connection_t* get() const { return m_connection.get(); }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char* name) const {
        // The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back
        // only when the request itself fails.
        auto cookie =
            xcb_intern_atom(get(), 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(get(), cookie, nullptr),
                                                &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    // The property's bytes, or none when the window or the property is gone.
    std::optional<std::string> property(xcb_window_t window, xcb_atom_t name,
                                        xcb_atom_t type = XCB_ATOM_ANY) const {
        // The limit counts 32-bit units: 65536 * 4 = 262144 bytes at most, and a longer value is
        // cut there.
        auto cookie = xcb_get_property(get(), 0, window, name, type, 0, 1 << 16);
        ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(get(), cookie, nullptr),
                                                 &std::free);
        // An absent property is a normal reply with type NONE, not an error. A property of another
        // type than the one asked for carries its real type and no bytes, so it gives an empty
        // string instead of none.
        if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
        const int length = xcb_get_property_value_length(reply.get());
        const char* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return std::string(value, static_cast<std::size_t>(length));
    }

    std::vector<std::uint32_t> cardinals(xcb_window_t window, xcb_atom_t name,
                                         xcb_atom_t type) const {
        std::vector<std::uint32_t> out;
        auto bytes = property(window, name, type);
        // Only whole 32-bit values count: 10 bytes give 2 values and the last 2 bytes are dropped.
        // Callers cannot tell a missing property from an empty one.
        if (!bytes || bytes->size() < 4) return out;
        out.resize(bytes->size() / 4);
        std::memcpy(out.data(), bytes->data(), out.size() * 4);
        return out;
    }

  private:
    Display(Connection connection, xcb_window_t root)
        : m_connection(std::move(connection)), m_root(root) {}
    Connection m_connection;
    xcb_window_t m_root;
};

std::string process_name(std::int64_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    // If the process has already exited, the read fails and the name stays empty, which leaves the
    // matching nothing to find.
    std::getline(comm, name);
    return name;
}

struct Atoms {
    xcb_atom_t client_list, wm_pid, net_name, utf8, wm_state, net_state, hidden, active;
    explicit Atoms(const Display& d)
        : client_list(d.atom("_NET_CLIENT_LIST")),
          wm_pid(d.atom("_NET_WM_PID")),
          net_name(d.atom("_NET_WM_NAME")),
          utf8(d.atom("UTF8_STRING")),
          wm_state(d.atom("WM_STATE")),
          net_state(d.atom("_NET_WM_STATE")),
          hidden(d.atom("_NET_WM_STATE_HIDDEN")),
          active(d.atom("_NET_ACTIVE_WINDOW")) {}
};

std::vector<ClientWindow> client_windows(const Display& d, const Atoms& atoms) {
    std::vector<ClientWindow> out;
    for (std::uint32_t id : d.cardinals(d.root(), atoms.client_list, XCB_ATOM_WINDOW)) {
        ClientWindow client;
        client.id = id;
        auto pid = d.cardinals(id, atoms.wm_pid, XCB_ATOM_CARDINAL);
        if (!pid.empty()) {
            client.pid = pid.front();
            client.process_name = process_name(pid.front());
        }
        auto title = d.property(id, atoms.net_name, atoms.utf8);
        // Clients that do not set the UTF-8 title may still set WM_NAME. It is read with any type
        // because its encoding varies between clients.
        if (!title) title = d.property(id, XCB_ATOM_WM_NAME);
        client.title = title.value_or("");
        if (auto wm_class = d.property(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
            // Two texts, each ended by a NUL: the instance, then the class.
            std::size_t end = wm_class->find('\0');
            client.class_name = wm_class->substr(0, end);
            if (end != std::string::npos) {
                // For "editor\0Editor\0" the first NUL is at 6, so the rest is "Editor\0" and the
                // class becomes "Editor". Without a NUL the whole text is the instance and the
                // class is left as it was.
                std::string rest = wm_class->substr(end + 1);
                client.class_class = rest.substr(0, rest.find('\0'));
            }
        }
        out.push_back(std::move(client));
    }
    return out;
}

bool is_minimised(const Display& d, const Atoms& atoms, xcb_window_t window) {
    constexpr std::uint32_t kIconicState = 3;
    // WM_STATE is a property whose type is the atom of the same name, hence the atom passed twice.
    // Its first value is the state; the hidden flag below is a second sign, for when this one does
    // not say iconic.
    auto state = d.cardinals(window, atoms.wm_state, atoms.wm_state);
    if (!state.empty() && state.front() == kIconicState) return true;
    for (std::uint32_t atom : d.cardinals(window, atoms.net_state, XCB_ATOM_ATOM)) {
        if (atom == atoms.hidden) return true;
    }
    return false;
}

std::optional<std::uint32_t> active_window(const Display& d, const Atoms& atoms) {
    auto active = d.cardinals(d.root(), atoms.active, XCB_ATOM_WINDOW);
    if (active.empty()) return std::nullopt;
    return active.front();
}

void request_activation(const Display& d, const Atoms& atoms, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.active;
    message.data.data32[0] = 2;  // asked for by the user through a pager-like tool
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = XCB_NONE;
    // Goes to the root window with the substructure masks because that is where a window manager
    // listens; the target window is named only inside the message.
    xcb_send_event(d.get(), 0, d.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

}  // namespace

bool contains_ignoring_case(const std::string& haystack, const std::string& needle) {
    // An empty text is found at position 0 of any string, so without this a blank clue would match
    // the first window in the list.
    if (needle.empty()) return false;
    // Full case folding on both sides can change lengths: "Straße" folds to "strasse" and so
    // contains "STRASSE".
    return folded(haystack).find(folded(needle)) != std::string::npos;
}

std::optional<std::uint32_t> choose_source_window(const std::vector<ClientWindow>& clients,
                                                  const WindowTarget& target) {
    // The most exact clue goes first, and a clue that matches nothing falls through to the next.
    // With pid 40 and title "notes", a list holding only pid 41 titled "Notes" still yields that
    // window. Within one clue the earliest window in the list wins; a pid of 0 or less counts as
    // not given.
    if (target.pid && *target.pid > 0) {
        for (const ClientWindow& c : clients) {
            if (c.pid == target.pid) return c.id;
        }
    }
    if (!target.title.empty()) {
        for (const ClientWindow& c : clients) {
            if (contains_ignoring_case(c.title, target.title)) return c.id;
        }
    }
    if (!target.app.empty()) {
        for (const ClientWindow& c : clients) {
            for (const std::string* text :
                 {&c.class_name, &c.class_class, &c.process_name, &c.title}) {
                if (contains_ignoring_case(*text, target.app)) return c.id;
            }
        }
    }
    return std::nullopt;
}

Status X11WindowActivation::activate(const WindowTarget& target) {
    ORVANE_TRY(display, Display::open());
    const Atoms atoms(display);
    auto chosen = choose_source_window(client_windows(display, atoms), target);
    if (!chosen) return fail(kSourceWindowGone);

    // Mapping a minimised window asks the window manager to restore it.
    if (is_minimised(display, atoms, *chosen)) xcb_map_window(display.get(), *chosen);
    request_activation(display, atoms, *chosen);
    xcb_flush(display.get());

    // A window manager may refuse (focus-stealing rules, a window that just closed): only a
    // switch that shows in _NET_ACTIVE_WINDOW counts.
    const auto deadline = std::chrono::steady_clock::now() + m_confirm_within;
    for (;;) {
        // Looked at before the clock, so a window that is already active succeeds even when
        // m_confirm_within is zero.
        if (active_window(display, atoms) == *chosen) return {};
        // On a broken connection every further read would come back empty, so waiting longer could
        // not confirm anything.
        if (xcb_connection_has_error(display.get()) != 0) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fail(kSourceWindowGone);
}

}  // namespace orvane
