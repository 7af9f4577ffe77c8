// The Xlib I/O error handler that ends the application through its exit steps.
#include "platform/gtk/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <utility>

namespace orvane {

namespace {

// Set once, before the handler is installed; read only by the handler.
std::function<void()>* g_last_steps = nullptr;
std::atomic<bool> g_ending{false};

int on_display_lost(Display*) {
    if (g_ending.exchange(true)) {
        for (;;) ::pause();
    }
    if (g_last_steps && *g_last_steps) (*g_last_steps)();
    std::_Exit(0);
}

}  // namespace

void end_on_display_loss(std::function<void()> last_steps) {
    static std::function<void()> steps;
    steps = std::move(last_steps);
    g_last_steps = &steps;
    XSetIOErrorHandler(on_display_lost);
}

}  // namespace orvane
