// The entry of the desktop shared object, as the loader looks it up by name.
#pragma once

// Runs the desktop application on the calling thread and returns its exit code.
extern "C" int orvane_desktop_main(void);

namespace orvane {

inline constexpr const char* kDesktopEntrySymbol = "orvane_desktop_main";
using DesktopEntry = int (*)(void);

}  // namespace orvane
