// Another application holding a key combination: grabs Alt plus the named key on the root
// window, says "grabbed" on standard output, then holds it until it is ended.
// Usage: grab_key <key name, as X names it, e.g. l>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: grab_key <key name>\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("grab_key: cannot open the display\n", stderr);
        return 1;
    }
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
    if (code == 0) {
        std::fputs("grab_key: no such key\n", stderr);
        return 1;
    }
    XGrabKey(display, code, Mod1Mask, DefaultRootWindow(display), False, GrabModeAsync,
             GrabModeAsync);
    XSync(display, False);
    std::puts("grabbed");
    std::fflush(stdout);
    for (;;) pause();
}
