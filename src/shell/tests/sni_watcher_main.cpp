// The tests' StatusNotifierWatcher as a program of its own, standing in for a panel on the
// session bus in checks of the real application: it prints "registered <service>" for each
// item that registers and runs until it is ended (SIGTERM or SIGINT).
#include <glib-unix.h>

#include <cstdio>

#include "shell/tests/sni_watcher.h"

int main() {
    orvane::TestStatusNotifierWatcher watcher(true, [](const std::string& service) {
        std::printf("registered %s\n", service.c_str());
        std::fflush(stdout);
    });
    if (!watcher.start()) {
        std::fprintf(stderr, "sni_watcher: the name org.kde.StatusNotifierWatcher is taken\n");
        return 1;
    }
    std::printf("watching\n");
    std::fflush(stdout);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    auto quit = [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
    };
    g_unix_signal_add(SIGTERM, quit, loop);
    g_unix_signal_add(SIGINT, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
