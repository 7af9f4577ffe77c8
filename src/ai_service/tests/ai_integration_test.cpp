// Tool detection on a fake home directory and PATH, and the integration texts.
#include "ai_service/ai_integration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "records/settings.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

// Runs tool detection against a home directory and PATH built in a temporary directory, then
// checks the integration texts. Tests write files under m_root and edit m_env, and pass env() to
// the code under test in place of the process environment. Each env() call takes a snapshot of the
// map, so an edit shows only in lookups made after it. Files stay for the rest of a test, and
// GoogleTest gives each test a new fixture.
class FakeHome : public ::testing::Test {
  protected:
    FakeHome() {
        std::filesystem::create_directories(m_root / "home");
        std::filesystem::create_directories(m_root / "bin");
        m_env["HOME"] = (m_root / "home").string();
        // The missing directory and the empty entry come first, so the search has to get past both
        // to reach bin.
        m_env["PATH"] = "/nonexistent::" + (m_root / "bin").string();
    }
    EnvLookup env() const {
        // The map is copied into the lambda, so the lookup does not depend on the fixture's
        // lifetime.
        return [env = m_env](const std::string& name) -> std::optional<std::string> {
            const auto found = env.find(name);
            // An empty value is reported as unset.
            if (found == env.end() || found->second.empty()) return std::nullopt;
            return found->second;
        };
    }
    void write(const std::filesystem::path& relative, const std::string& text) {
        const auto path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void program(const std::string& name, bool executable = true) {
        write("bin/" + name, "#!/bin/sh\n");
        ::chmod((m_root / "bin" / name).c_str(), executable ? 0755 : 0644);
    }
    // Keyed by id for convenience, which loses the order of rows; the order test calls detection
    // directly. Indexing an id that is absent would quietly yield a default status.
    std::map<std::string, AiIntegrationStatus> detect() {
        std::map<std::string, AiIntegrationStatus> by_id;
        for (auto& status : detect_local_ai_tools(env())) by_id[status.id] = status;
        return by_id;
    }

    testing::TempDir m_dir;
    // Must be declared after m_dir, from which it is initialized.
    const std::filesystem::path m_root = m_dir.path();
    std::map<std::string, std::string> m_env;
};

TEST_F(FakeHome, NoHomeGivesNoTools) {
    m_env.erase("HOME");
    EXPECT_TRUE(detect_local_ai_tools(env()).empty());
    // USERPROFILE serves when HOME is missing. All six rows appear although no tool is installed.
    m_env["USERPROFILE"] = (m_root / "home").string();
    EXPECT_EQ(detect_local_ai_tools(env()).size(), 6U);
}

TEST_F(FakeHome, RowsComeInOrderWithTheirPaths) {
    // Moves only the opencode and claude-desktop rows; the other four stay under the home
    // directory.
    m_env["XDG_CONFIG_HOME"] = (m_root / "xdg").string();
    const auto statuses = detect_local_ai_tools(env());
    ASSERT_EQ(statuses.size(), 6U);
    const std::string home = (m_root / "home").string();
    const std::string xdg = (m_root / "xdg").string();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"claude-code", home + "/.claude/settings.json"},
        {"cursor", home + "/.cursor/mcp.json"},
        {"codex", home + "/.codex/config.toml"},
        {"opencode", xdg + "/opencode/config.json"},
        {"claude-desktop", xdg + "/Claude/claude_desktop_config.json"},
        {"gemini-cli", home + "/.gemini/settings.json"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(statuses[i].id, expected[i].first);
        EXPECT_EQ(statuses[i].config_path, expected[i].second);
        EXPECT_FALSE(statuses[i].installed) << statuses[i].id;
        EXPECT_FALSE(statuses[i].connected) << statuses[i].id;
    }
    EXPECT_EQ(statuses[4].tool, "desktop");
    EXPECT_EQ(statuses[0].integration_mode, "Hooks + MCP");

    m_env.erase("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME gone, APPDATA supplies the desktop row's folder.
    m_env["APPDATA"] = (m_root / "roaming").string();
    EXPECT_EQ(detect_local_ai_tools(env())[4].config_path,
              (m_root / "roaming").string() + "/Claude/claude_desktop_config.json");
    m_env.erase("APPDATA");
    EXPECT_EQ(detect_local_ai_tools(env())[3].config_path, home + "/.config/opencode/config.json");
}

TEST_F(FakeHome, InstalledAndConnected) {
    program("codex");                            // on PATH, no configuration
    program("gemini", false);                    // not executable: not a program
    write("home/.config/Claude/other.txt", "");  // Claude folder without its file
    // The upper-case name shows that the search for it ignores case.
    write("home/.claude/settings.json", R"({"mcpServers":{"ORVANE":{}}})");
    // The name is present, but 600 KiB of spaces put the file over the 512 KiB limit, so it does
    // not count as connected.
    write("home/.cursor/mcp.json", std::string(600 * 1024, ' ') + "orvane");
    // A valid name follows the broken one, so only the invalid byte can prevent a match. The
    // literal is split because "e" would otherwise be read as another digit of the hex escape.
    write("home/.gemini/settings.json",
          "orvan\xff"
          "e orvane");
    auto by_id = detect();
    EXPECT_TRUE(by_id["codex"].installed);
    EXPECT_FALSE(by_id["codex"].connected);
    EXPECT_FALSE(by_id["opencode"].installed);
    EXPECT_TRUE(by_id["claude-desktop"].installed);
    EXPECT_FALSE(by_id["claude-desktop"].connected);
    EXPECT_TRUE(by_id["claude-code"].installed);
    EXPECT_TRUE(by_id["claude-code"].connected);
    EXPECT_TRUE(by_id["cursor"].installed);
    EXPECT_FALSE(by_id["cursor"].connected);  // larger than 512 KiB
    EXPECT_TRUE(by_id["gemini-cli"].installed);
    EXPECT_FALSE(by_id["gemini-cli"].connected);  // not UTF-8

    // Writing "inner" makes config.toml a directory. The tool remains installed through its
    // program on PATH.
    write("home/.codex/config.toml/inner", "orvane");  // a directory, not a file
    by_id = detect();
    EXPECT_TRUE(by_id["codex"].installed);
    EXPECT_FALSE(by_id["codex"].connected);
}

TEST_F(FakeHome, PathWithoutTheProgramOrUnset) {
    EXPECT_FALSE(find_in_path("claude", env()));
    program("claude");
    EXPECT_TRUE(find_in_path("claude", env()));
    m_env.erase("PATH");
    EXPECT_FALSE(find_in_path("claude", env()));
}

// The configured port is 21740 and the one passed as running is 21741, so each text reveals which
// of them it used.
TEST(IntegrationInfo, TextsNameTheExecutableAndThePort) {
    Settings settings;
    settings.ai_api_token = "abc";
    settings.ai_api_port = 21740;
    const AiIntegrationInfo running =
        build_integration_info(settings, std::uint16_t{21741}, "/opt/my \"orvane\"");
    EXPECT_TRUE(running.running);
    EXPECT_TRUE(running.enabled);
    EXPECT_EQ(running.port, 21741);
    EXPECT_EQ(running.base_url, "http://127.0.0.1:21741");
    // The quotes in the executable's path must be escaped to keep the JSON valid.
    EXPECT_EQ(running.mcp_config_json,
              "{\n  \"mcpServers\": {\n    \"orvane\": {\n      \"args\": [\n        \"mcp\"\n"
              "      ],\n      \"command\": \"/opt/my \\\"orvane\\\"\"\n    }\n  }\n}");
    EXPECT_EQ(running.cli_example,
              "\"/opt/my \"orvane\"\" cli summary\n\"/opt/my \"orvane\"\" cli add \"完成周报\" "
              "--priority P1 --est 30");
    EXPECT_EQ(running.curl_example,
              "curl -H \"Authorization: Bearer abc\" http://127.0.0.1:21741/api/v1/summary");

    settings.ai_api_enabled = false;
    // Without a running port the number and the base URL fall back to the configured 21740.
    const AiIntegrationInfo off = build_integration_info(settings, std::nullopt, "/bin/orvane");
    EXPECT_FALSE(off.enabled);
    EXPECT_FALSE(off.running);
    EXPECT_EQ(off.port, 21740);
    EXPECT_EQ(off.base_url, "http://127.0.0.1:21740");
    EXPECT_FALSE(current_binary_path().empty());
}

}  // namespace
}  // namespace orvane
