// The desktop application in this process: starts on the calling thread and returns its exit
// code at the end.
#pragma once

namespace orvane {

// How the desktop was started.
struct DesktopStart {
    // By WebKit's WebDriver service, in a build with the automation mode: the windows are made
    // for its session (see GtkDesktopOptions::automation).
    bool automation = false;
};

int run_desktop_app(DesktopStart start = {});

}  // namespace orvane
