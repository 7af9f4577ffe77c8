// The command-line client of the running application's local API.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_core.h"

namespace orvane {

// `arguments` is the client's command line without the mode keyword; returns the exit code.
int run_cli(const std::vector<std::string>& arguments);

// What one run prints on standard output and standard error, and its exit code.
struct CliOutcome {
    int exit_code = 0;
    std::string out;
    std::string err;
};

CliOutcome run_cli_in(const std::vector<std::string>& arguments, const CliEnvironment& environment);

}  // namespace orvane
