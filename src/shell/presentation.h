// Presentation do-not-disturb: while the user presents, every window of the application hides.
#pragma once

#include "shell/shell_context.h"

namespace orvane {

// Body of "set_presentation_dnd": stores the state, hides every window (on) or shows the main
// window (off), sends "presentation-dnd-changed" and refreshes the tray. Never fails; it does
// not compare with the stored value.
void set_presentation_dnd(const ShellContext& context, bool enabled);

// Hides the reminder popup, quick capture, the capsule preview and then the main window,
// ignoring every failure.
void hide_all_windows_for_dnd(const ShellContext& context);

}  // namespace orvane
