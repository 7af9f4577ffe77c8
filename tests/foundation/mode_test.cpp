#include "desktop_loader/mode.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct ModeCase {
    std::vector<std::string> arguments;
    Mode mode;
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
        std::string label = c.arguments.size() > 1 ? "'" + c.arguments[1] + "'" : "(none)";
        EXPECT_EQ(choice.mode, c.mode) << label;
        EXPECT_EQ(choice.client_arguments, c.client_arguments) << label;
    }
}

}  // namespace
}  // namespace orvane
