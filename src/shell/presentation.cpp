// Presentation do-not-disturb.
#include "shell/presentation.h"

#include "common/event_names.h"
#include "config/main_window.h"
#include "shell/tray_menu.h"

namespace orvane {

void hide_all_windows_for_dnd(const ShellContext& context) {
    context.windows.hide_reminder_popup();
    context.windows.hide_quick_capture();
    context.windows.hide_capsule_preview();
    if (auto main = context.desktop.window(kMainWindowLabel)) (void)main->hide();
}

void set_presentation_dnd(const ShellContext& context, bool enabled) {
    // A poisoned state keeps its value; the windows, the event and the tray still follow.
    if (auto state = context.presentation_dnd.lock()) **state = enabled;

    if (enabled) {
        hide_all_windows_for_dnd(context);
    } else {
        // Back as it was: same mode, size and place, and without taking the focus.
        context.windows.show_main_window(WindowFeatures::Focus::keep);
    }
    context.events.emit(event_name::presentation_dnd_changed, enabled);
    refresh_tray_menu(context, std::nullopt, enabled, std::nullopt);
}

}  // namespace orvane
