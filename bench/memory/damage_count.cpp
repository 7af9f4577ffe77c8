// Counts how often the windows of some processes are drawn: every X window that names one of the
// given pids in _NET_WM_PID is watched with the damage extension for the given time, and each
// change of its contents (one frame of the web engine, however many rectangles) counts once.
// Prints "<frames> <windows watched>". Usage: bench_damage_count <seconds> <pid> [pid ...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

long window_pid(Display* display, Window window, Atom pid_atom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// The windows below `parent` (two levels: a window manager puts each client in a frame).
void find_windows(Display* display, Window parent, int depth, Atom pid_atom,
                  const std::set<long>& pids, std::vector<Window>& found) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        if (pids.count(window_pid(display, children[i], pid_atom)) != 0) {
            found.push_back(children[i]);
        } else if (depth > 0) {
            find_windows(display, children[i], depth - 1, pid_atom, pids, found);
        }
    }
    if (children != nullptr) XFree(children);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <seconds> <pid> [pid ...]\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    std::set<long> pids;
    for (int i = 2; i < argc; ++i) pids.insert(std::atol(argv[i]));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "no damage extension\n");
        return 1;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows may go away
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    std::vector<Window> windows;
    find_windows(display, DefaultRootWindow(display), 2, pid_atom, pids, windows);
    for (Window window : windows) XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    // Damage already pending when watching began is not a frame of the interval.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == event_base + XDamageNotify)
            XDamageSubtract(display, reinterpret_cast<XDamageNotifyEvent*>(&event)->damage, None,
                            None);
    }
    long frames = 0;
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != event_base + XDamageNotify) continue;
            ++frames;
            XDamageSubtract(display, reinterpret_cast<XDamageNotifyEvent*>(&event)->damage, None,
                            None);
        }
        XFlush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    std::printf("%ld %zu\n", frames, windows.size());
    XCloseDisplay(display);
    return 0;
}
