/*
 * Runs tables of argument lists through choose_mode and compares the result with what each row
 * expects. One table pins the mode and the arguments handed on to the client, the other the
 * automation flag, whose expected value can depend on the build. The checks are non-fatal and
 * labelled with the argument at index 1, so a failing row does not hide the rows after it.
 */
#include "desktop_loader/mode.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct ModeCase {
    std::vector<std::string> arguments;
    Mode mode;
    // The word "cli" is dropped but "notify" is kept: "orvane cli list --json" gives {"list",
    // "--json"}, while "orvane notify" gives {"notify"}. Desktop and Mcp rows expect an empty list
    // even when more arguments follow.
    std::vector<std::string> client_arguments;
};

TEST(ModeChoice, FirstArgumentAloneChoosesExactly) {
    const ModeCase cases[] = {
        {{"orvane"}, Mode::Desktop, {}},
        {{}, Mode::Desktop, {}},
        {{"orvane", "cli"}, Mode::Cli, {}},
        {{"orvane", "cli", "list", "--json"}, Mode::Cli, {"list", "--json"}},
        {{"orvane", "notify", "--state", "needs_attention", "--message", "done"},
         Mode::Cli,
         {"notify", "--state", "needs_attention", "--message", "done"}},
        {{"orvane", "notify"}, Mode::Cli, {"notify"}},
        {{"orvane", "mcp", "--verbose"}, Mode::Mcp, {}},
        {{"orvane", "mcp"}, Mode::Mcp, {}},
        // Anything that is not exactly a keyword starts the desktop application.
        {{"orvane", "CLI"}, Mode::Desktop, {}},
        {{"orvane", "Notify"}, Mode::Desktop, {}},
        {{"orvane", " cli"}, Mode::Desktop, {}},
        {{"orvane", "cli "}, Mode::Desktop, {}},
        {{"orvane", "mcp2"}, Mode::Desktop, {}},
        {{"orvane", "--help"}, Mode::Desktop, {}},
        {{"orvane", "/tmp/cli"}, Mode::Desktop, {}},
        {{"orvane", ""}, Mode::Desktop, {}},
        {{"orvane", "--flag", "cli"}, Mode::Desktop, {}},
        // Argument 0 is never read.
        {{"cli"}, Mode::Desktop, {}},
    };
    for (const ModeCase& c : cases) {
        ModeChoice choice = choose_mode(c.arguments);
        // Some rows have no index 1, so the size is tested first. The quotes keep " cli" and "cli
        // " distinguishable in a failure message.
        std::string label = c.arguments.size() > 1 ? "'" + c.arguments[1] + "'" : "(none)";
        EXPECT_EQ(choice.mode, c.mode) << label;
        EXPECT_EQ(choice.client_arguments, c.client_arguments) << label;
    }
}

// Only the WebDriver service's start of a build with the automation mode is an automation start;
// elsewhere the argument is one more that the desktop ignores.
TEST(ModeChoice, AutomationArgumentCountsOnlyFirstAndInABuildWithTheMode) {
    const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
        {{"orvane", "--automation"}, automation_mode_built()},
        {{"orvane", "--automation", "--extra"}, automation_mode_built()},
        {{"orvane", "--automation="}, false},
        {{"orvane", "--Automation"}, false},
        {{"orvane", "x", "--automation"}, false},
        {{"--automation"}, false},
        {{"orvane", "cli", "--automation"}, false},
    };
    for (const auto& [arguments, automation] : cases) {
        ModeChoice choice = choose_mode(arguments);
        std::string label = arguments.size() > 1 ? arguments[1] : "(none)";
        EXPECT_EQ(choice.automation, automation) << label;
        // An automation start still reports Mode::Desktop. The "cli" row is left out because its
        // first argument selects another mode.
        if (arguments.size() > 1 && arguments[1] != "cli") {
            EXPECT_EQ(choice.mode, Mode::Desktop) << label;
        }
    }
}

}  // namespace
}  // namespace orvane
