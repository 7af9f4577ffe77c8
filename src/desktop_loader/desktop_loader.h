// Loads the desktop shared object from bytes held in memory and finds its entry, so the
// executable runs the desktop application without carrying GTK and WebKit in its own link.
#pragma once

#include <span>

#include "common/result.h"
#include "desktop_loader/desktop_entry.h"

namespace orvane {

// The exit code of a desktop start that cannot load its own shared object.
inline constexpr int kDesktopLoadFailureExitCode = 101;

// Writes `image` (a whole shared object) to an anonymous memory file, loads it from there with
// every symbol bound now and kept local, and returns its entry. The object stays loaded and the
// memory file open for the rest of the process. Errors read "<step>: <cause>".
Result<DesktopEntry> load_desktop_image(std::span<const unsigned char> image);

}  // namespace orvane
