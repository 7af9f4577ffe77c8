// The orderly quit shared by the wrap-up dialog ("quit_app") and the tray's quit item.
#pragma once

#include "shell/shell_context.h"

namespace orvane {

// Under the DbState lock: saves the main window's geometry for the stored window mode (when the
// window exists and the settings can be read) and pauses every running focus timer at this
// instant, booking its time; then asks the desktop to end with code 0. Every failure before the
// exit request is ignored; a poisoned lock skips straight to it.
void quit_app(const ShellContext& context);

}  // namespace orvane
