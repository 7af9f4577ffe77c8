// The actions of the quick-capture, click-through and toggle-mode shortcuts.
#include "shell/shortcut_actions.h"

#include <string>

#include "shell/tray_menu.h"

namespace orvane {

namespace {

void toggle_quick_capture(const ShellContext& context) {
    // Creating the window waits for the main loop, which is running this handler.
    spawn_window_work(context,
                      [](WindowFeatures& windows) { (void)windows.toggle_quick_capture_window(); });
}

void toggle_click_through(const ShellContext& context) {
    bool current = false;
    if (auto state = context.click_through.lock()) current = **state;
    (void)context.windows.set_click_through(!current);
}

void toggle_window_mode(const ShellContext& context) {
    // Leaving do-not-disturb always lands on the panel.
    const bool was_dnd = leave_presentation_dnd(context);
    auto mode = switch_window_mode(context, was_dnd);
    // Released DbState first: the refresh takes it again.
    if (mode) refresh_tray_menu(context, *mode, false, std::nullopt);
}

}  // namespace

void global_shortcut_handler(const ShellContext& context, const RegisteredShortcut& shortcut,
                             ShortcutKeyState state) {
    if (state == ShortcutKeyState::released) return;
    ShortcutSlots slots;
    {
        auto stored = context.shortcuts.lock();
        if (!stored) return;
        slots = **stored;
    }
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (!slots[slot] || !(*slots[slot] == shortcut)) continue;
        switch (static_cast<ShortcutSlot>(slot)) {
            case ShortcutSlot::quick_capture:
                toggle_quick_capture(context);
                break;
            case ShortcutSlot::click_through:
                toggle_click_through(context);
                break;
            case ShortcutSlot::toggle_mode:
                toggle_window_mode(context);
                break;
        }
        return;
    }
}

}  // namespace orvane
