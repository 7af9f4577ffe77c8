// Command-line client entry; the client itself is not part of this build yet.
#include "cli/run_cli.h"

#include <cstdio>

namespace orvane {

int run_cli(const std::vector<std::string>&) {
    std::fputs("The Orvane command-line client is not available in this build yet.\n", stderr);
    return 1;
}

}  // namespace orvane
