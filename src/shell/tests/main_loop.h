// The GTK main loop in tests of the real desktop layer: the test's thread owns the default main
// context, as the running application's main thread does, and turns the loop while it waits.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <thread>

namespace orvane {

inline void ensure_gtk() {
    // The private server runs with -noreset (tests/gui/run_under_xvfb.sh), so a connection made
    // right after the last client left (a death test's child) is not turned away.
    static const bool display = gtk_init_check(nullptr, nullptr);
    ASSERT_TRUE(display) << "no display";
    // Another thread may hold the default context for a moment (GLib's own helpers invoke work
    // on it while nobody owns it); the test's thread takes it once it is free.
    static const bool owner = [] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!g_main_context_acquire(nullptr)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }();
    ASSERT_TRUE(owner) << "another thread keeps the default main context";
}

// Runs the main loop for a while, as the application would between events.
inline void pump(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs the main loop until `done` holds, for at most `seconds`.
inline bool eventually(const std::function<bool()>& done, int seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pump(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace orvane
