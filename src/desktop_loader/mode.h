// The executable's mode choice: the first argument alone picks cli, notify, mcp or the desktop.
#pragma once

#include <string>
#include <vector>

namespace orvane {

enum class Mode { Desktop, Cli, Mcp };

struct ModeChoice {
    Mode mode = Mode::Desktop;
    // The client's command line: for `cli` arguments 2 onward, for `notify` "notify" followed
    // by them; empty for the other modes, which take no arguments.
    std::vector<std::string> client_arguments;
};

// `arguments` is the whole process argument list; argument 0 (the program) is never read.
// The keywords are compared byte for byte: case-sensitive, untrimmed.
ModeChoice choose_mode(const std::vector<std::string>& arguments);

// Runs the chosen mode and returns the process exit code.
int run_mode(const ModeChoice& choice);

}  // namespace orvane
