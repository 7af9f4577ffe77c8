// The desktop application in this process: starts on the calling thread and returns its exit
// code at the end.
#pragma once

namespace orvane {

int run_desktop_app();

}  // namespace orvane
