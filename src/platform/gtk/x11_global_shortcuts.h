// Global shortcuts through X11 passive key grabs on the root window of GDK's display.
#pragma once

#include <memory>
#include <vector>

#include "platform/global_shortcuts.h"
#include "platform/gtk/main_queue.h"

typedef struct _GtkWidget GtkWidget;

namespace orvane {

class X11GlobalShortcuts final : public GlobalShortcuts {
  public:
    // On the main thread, after GTK is initialised; fails when GDK's display is not an X11 one.
    // `handler` runs on the main thread for each press and release of a registered combination.
    static Result<std::unique_ptr<X11GlobalShortcuts>> create(std::shared_ptr<MainQueue> queue,
                                                              ShortcutHandler handler);
    ~X11GlobalShortcuts() override;
    X11GlobalShortcuts(const X11GlobalShortcuts&) = delete;
    X11GlobalShortcuts& operator=(const X11GlobalShortcuts&) = delete;

    // One grab per variant of the lock keys (Caps, Num and Scroll Lock), so the shortcut works
    // whichever of them is on. A combination grabbed by another client (BadAccess) is reported
    // as taken and leaves no partial grab behind.
    Status register_shortcut(const Accelerator& accelerator) override;
    void unregister_all() override;

    // The GDK filter on the root window (a GdkFilterFunc in disguise, to keep GDK out of this
    // header): hands presses of our grabs to the handler.
    static int filter(void* xevent, void* event, void* self);

  private:
    struct Grab {
        Accelerator accelerator;
        int keycode = 0;
        unsigned modifiers = 0;  // X modifier mask without the lock keys
    };

    X11GlobalShortcuts(std::shared_ptr<MainQueue> queue, ShortcutHandler handler);
    Status grab(const Accelerator& accelerator);  // main thread
    void ungrab_all();                            // main thread
    std::vector<unsigned> lock_variants() const;  // main thread

    std::shared_ptr<MainQueue> m_queue;
    ShortcutHandler m_handler;
    // Realised, never shown: the window GDK records the shortcut's key time on, so the next
    // window brought forward is presented with it.
    GtkWidget* m_time_keeper = nullptr;
    std::vector<Grab> m_grabs;  // main thread only
};

}  // namespace orvane
