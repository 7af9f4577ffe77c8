// Coding-agent tool detection and the integration texts. On this platform the tools keep their
// files under the home directory as they do elsewhere; the roaming application-data folder of
// the desktop application becomes the XDG configuration directory.
#include "ai_service/ai_integration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/unicode_text.h"
#include "config/identity.h"
#include "records/json_text.h"
#include "records/settings.h"

namespace orvane {

namespace {

// Finds coding-agent tools by looking at the file system and describes how to connect them to this
// application; it changes no files. ai_integration_targets derives each tool's configuration path
// from the environment, and detect_local_ai_tools turns every row into a status through
// collect_integration_status. The same env lookup is handed down to the PATH search, so one source
// decides all paths. build_integration_info stands apart and works from the settings and the bound
// port.
constexpr std::uintmax_t kMaxConfigBytes = 524288;

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

// The error_code form does not throw: an unreadable or missing path gives false. Links are
// followed.
bool regular_file_at(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool path_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

std::vector<AiIntegrationTarget> ai_integration_targets(const EnvLookup& env) {
    auto home_text = env("HOME");
    if (!home_text) home_text = env("USERPROFILE");
    if (!home_text) return {};
    const std::filesystem::path home(*home_text);
    // The folder where per-user desktop applications keep their settings.
    std::filesystem::path app_config = home / ".config";
    // APPDATA wins over XDG_CONFIG_HOME here, and ~/.config is the fallback.
    if (auto appdata = env("APPDATA")) {
        app_config = *appdata;
    } else if (auto xdg = env("XDG_CONFIG_HOME")) {
        app_config = *xdg;
    }
    // Kept apart from app_config because OpenCode's path ignores APPDATA. With APPDATA=/r and
    // XDG_CONFIG_HOME=/x, Claude Desktop is looked for under /r and OpenCode under /x.
    std::filesystem::path xdg_config = home / ".config";
    if (auto xdg = env("XDG_CONFIG_HOME")) xdg_config = *xdg;
    return {
        {"claude-code", "claude", "Claude Code", "claude", home / ".claude/settings.json",
         "Hooks + MCP"},
        {"cursor", "cursor", "Cursor IDE", "cursor", home / ".cursor/mcp.json", "MCP Server"},
        {"codex", "codex", "Codex CLI", "codex", home / ".codex/config.toml", "MCP + CLI"},
        {"opencode", "opencode", "OpenCode", "opencode", xdg_config / "opencode/config.json",
         "MCP + Hooks"},
        {"claude-desktop", "desktop", "Claude Desktop", std::nullopt,
         app_config / "Claude/claude_desktop_config.json", "MCP Server"},
        {"gemini-cli", "gemini", "Gemini CLI", "gemini", home / ".gemini/settings.json",
         "MCP + Hooks"},
    };
}

bool find_in_path(std::string_view program, const EnvLookup& env) {
    const auto path = env("PATH");
    if (!path) return false;
    std::string_view rest = *path;
    for (;;) {
        const std::size_t colon = rest.find(':');
        // Without a colon, substr takes all that is left, so the last directory is still tested
        // before the loop returns. "/a::/b" gives "/a", an empty entry that is skipped, and "/b".
        const std::string_view directory = rest.substr(0, colon);
        // An empty entry would mean the working directory, which says nothing about the tool.
        if (!directory.empty()) {
            const std::filesystem::path candidate =
                std::filesystem::path(std::string(directory)) / std::string(program);
            // Directories can carry the execute permission too, hence the file test first.
            if (regular_file_at(candidate) && ::access(candidate.c_str(), X_OK) == 0) return true;
        }
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

bool config_mentions_app(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size is checked before reading, so a huge file is never loaded; exactly 524288 bytes
    // still pass.
    if (error || size > kMaxConfigBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    if (!is_valid_utf8(text)) return false;
    // Only the text is lowered, so kPackageName must stay lower case. Any occurrence counts, even
    // inside a longer word.
    return ascii_lower(text).find(kPackageName) != std::string::npos;
}

AiIntegrationStatus collect_integration_status(const AiIntegrationTarget& target,
                                               const EnvLookup& env) {
    AiIntegrationStatus status;
    status.id = target.id;
    status.tool = target.tool;
    status.name = target.name;
    status.config_path = path_text(target.config_path);
    status.integration_mode = target.integration_mode;
    // A configuration file is enough by itself. Otherwise a tool with a program must be in PATH,
    // and one without needs just its configuration folder.
    status.installed = path_exists(target.config_path) ||
                       (target.program ? find_in_path(*target.program, env)
                                       : path_exists(target.config_path.parent_path()));
    status.connected =
        regular_file_at(target.config_path) && config_mentions_app(target.config_path);
    return status;
}

std::vector<AiIntegrationStatus> detect_local_ai_tools(const EnvLookup& env) {
    std::vector<AiIntegrationStatus> statuses;
    for (const AiIntegrationTarget& target : ai_integration_targets(env)) {
        statuses.push_back(collect_integration_status(target, env));
    }
    return statuses;
}

std::string current_binary_path() {
    std::error_code error;
    // On Linux this link names the running executable.
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::string(kPackageName);
    return path_text(path);
}

AiIntegrationInfo build_integration_info(const Settings& settings,
                                         std::optional<std::uint16_t> bound_port,
                                         const std::string& binary_path) {
    AiIntegrationInfo info;
    info.enabled = settings.ai_api_enabled;
    info.running = bound_port.has_value();
    info.host = "127.0.0.1";
    // The bound port wins over the configured one: settings 8000 and bound 8001 give a base_url
    // ending in 8001.
    info.port = bound_port.value_or(settings.ai_api_port);
    info.base_url = "http://" + info.host + ":" + std::to_string(info.port);
    info.token = settings.ai_api_token;
    info.binary_path = binary_path;

    // Gives {"mcpServers": {"orvane": {"args": ["mcp"], "command": path}}}; json::array makes the
    // single argument a list explicitly.
    nlohmann::json server = {{"args", nlohmann::json::array({"mcp"})}, {"command", binary_path}};
    nlohmann::json config = {{"mcpServers", {{std::string(kPackageName), std::move(server)}}}};
    info.mcp_config_json = write_json_pretty(config);

    // The quotes keep a path with spaces one shell word.
    const std::string quoted = "\"" + binary_path + "\"";
    info.cli_example =
        quoted + " cli summary\n" + quoted + " cli add \"完成周报\" --priority P1 --est 30";
    // Uses the token and base_url set above, so it must come after them.
    info.curl_example =
        "curl -H \"Authorization: Bearer " + info.token + "\" " + info.base_url + "/api/v1/summary";
    return info;
}

}  // namespace orvane
