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
    // A desktop start by WebKit's WebDriver service: the first argument is exactly
    // kAutomationArgument and the build has the automation mode (the ORVANE_AUTOMATION build
    // option, on in the test build only). Any other build starts the desktop as always.
    bool automation = false;
};

// The argument the WebDriver suite's session asks the service to start the executable with.
inline constexpr const char* kAutomationArgument = "--automation";

// Whether this build has the automation mode at all.
bool automation_mode_built();

// `arguments` is the whole process argument list; argument 0 (the program) is never read.
// The keywords are compared byte for byte: case-sensitive, untrimmed.
ModeChoice choose_mode(const std::vector<std::string>& arguments);

// Runs the chosen mode and returns the process exit code. An automation start is refused (exit
// code 2) unless the WebDriver service started the process: the service names the address it
// waits on in WEBKIT_INSPECTOR_SERVER, and the web engine reaches it there.
int run_mode(const ModeChoice& choice);

}  // namespace orvane
