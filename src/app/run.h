// The desktop application: starts on the calling thread and returns its exit code at the end.
#pragma once

namespace orvane {

int run();

}  // namespace orvane
