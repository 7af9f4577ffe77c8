// The executable's desktop mode: the desktop application embedded in the executable as a shared
// object, loaded from memory and run.
#pragma once

namespace orvane {

// Runs the desktop application on the calling thread and returns its exit code, or
// kDesktopLoadFailureExitCode when the embedded object cannot be loaded. `start_flags` are the
// kDesktopStart… bits of desktop_entry.h.
int launch_embedded_desktop(int start_flags);

}  // namespace orvane
