// Desktop application entry; the windows, store and services are not wired in yet.
#include "app/run.h"

#include <cstdio>

namespace orvane {

int run() {
    std::fputs("The Orvane desktop application is not available in this build yet.\n", stderr);
    return 1;
}

}  // namespace orvane
