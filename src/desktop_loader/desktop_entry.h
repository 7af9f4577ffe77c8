// The entry of the desktop shared object, as the loader looks it up by name.
#pragma once

// Runs the desktop application on the calling thread and returns its exit code; `start_flags`
// are the kDesktopStart… bits of the mode choice.
extern "C" int orvane_desktop_main(int start_flags);

namespace orvane {

inline constexpr const char* kDesktopEntrySymbol = "orvane_desktop_main";
using DesktopEntry = int (*)(int start_flags);

// A start by the WebDriver service of a build that has the automation mode (see mode.h).
inline constexpr int kDesktopStartAutomation = 1;

}  // namespace orvane
