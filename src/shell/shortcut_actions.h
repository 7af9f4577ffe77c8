// What each of the three global shortcuts does when it is pressed.
#pragma once

#include "platform/global_shortcuts.h"
#include "shell/shell_context.h"
#include "state/window_state.h"

namespace orvane {

// Matches a press against the registered slots (quick capture, click-through, toggle mode; the
// first match acts) and runs its action; releases and unknown shortcuts do nothing.
void global_shortcut_handler(const ShellContext& context, const RegisteredShortcut& shortcut,
                             ShortcutKeyState state);

}  // namespace orvane
