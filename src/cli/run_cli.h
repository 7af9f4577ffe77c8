// The command-line client of the running application's local API.
#pragma once

#include <string>
#include <vector>

namespace orvane {

// `arguments` is the client's command line without the mode keyword; returns the exit code.
int run_cli(const std::vector<std::string>& arguments);

}  // namespace orvane
