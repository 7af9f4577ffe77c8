// Mode choice and hand-over to the client, the MCP server or the desktop application.
#include "desktop_loader/mode.h"

#include <cstdio>
#include <cstdlib>

#include "cli/run_cli.h"
#include "desktop_loader/desktop_entry.h"
#include "desktop_loader/desktop_launcher.h"
#include "mcp_server/run_mcp_server.h"

namespace orvane {

// Turns the command line into a ModeChoice and then acts on it, in two steps: choose_mode() only
// inspects the arguments, and run_mode() starts the chosen part and returns its exit code.
// ORVANE_AUTOMATION fixes at build time whether the automation argument is recognised; without it,
// that argument leaves the choice at its defaults, as an unknown word does.
bool automation_mode_built() {
#ifdef ORVANE_AUTOMATION
    return true;
#else
    return false;
#endif
}

ModeChoice choose_mode(const std::vector<std::string>& arguments) {
    ModeChoice choice;
    if (arguments.size() < 2) return choice;
    const std::string& first = arguments[1];
    if (first == "notify") {
        choice.mode = Mode::Cli;
        // The word "notify" is passed on, whereas "cli" is dropped, so "notify x" and "cli notify
        // x" give the client the same arguments.
        choice.client_arguments.push_back("notify");
        choice.client_arguments.insert(choice.client_arguments.end(), arguments.begin() + 2,
                                       arguments.end());
    } else if (first == "cli") {
        choice.mode = Mode::Cli;
        choice.client_arguments.assign(arguments.begin() + 2, arguments.end());
    } else if (first == "mcp") {
        choice.mode = Mode::Mcp;
    } else if (first == kAutomationArgument && automation_mode_built()) {
        choice.automation = true;
    }
    return choice;
}

int run_mode(const ModeChoice& choice) {
    switch (choice.mode) {
        // A terminal's standard streams are inherited on this platform: there is no console
        // to attach to.
        case Mode::Cli:
            return run_cli(choice.client_arguments);
        case Mode::Mcp:
            return run_mcp_server();
        case Mode::Desktop:
            break;
    }
    int start_flags = 0;
    if (choice.automation) {
        const char* driver = std::getenv("WEBKIT_INSPECTOR_SERVER");
        // An empty value counts as unset, and the check runs before the desktop object is loaded.
        if (driver == nullptr || *driver == '\0') {
            std::fprintf(stderr,
                         "%s is for the WebDriver service's start: WEBKIT_INSPECTOR_SERVER is not "
                         "set\n",
                         kAutomationArgument);
            return 2;
        }
        start_flags |= kDesktopStartAutomation;
    }
    return launch_embedded_desktop(start_flags);
}

}  // namespace orvane
