// Which coding-agent tools are on this machine and whether their configuration already names
// this application, and the texts an agent needs to connect (MCP configuration, examples).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_dir.h"
#include "records/ai_squad.h"

namespace orvane {

struct Settings;

// One row of the fixed tool table, with its configuration path worked out for this machine.
struct AiIntegrationTarget {
    std::string id;
    std::string tool;
    std::string name;
    std::optional<std::string> program;  // none for the desktop application
    std::filesystem::path config_path;
    std::string integration_mode;
};

// The six tools in their fixed order; empty when neither HOME nor USERPROFILE is set.
std::vector<AiIntegrationTarget> ai_integration_targets(const EnvLookup& env);

// An executable regular file of that name in one of PATH's directories (split at ":").
bool find_in_path(std::string_view program, const EnvLookup& env);
// The file is at most 512 KiB of UTF-8 text that contains "orvane" in any ASCII case.
bool config_mentions_app(const std::filesystem::path& path);

AiIntegrationStatus collect_integration_status(const AiIntegrationTarget& target,
                                               const EnvLookup& env);
// `detect_local_ai_tools`: never fails; problems only turn booleans false.
std::vector<AiIntegrationStatus> detect_local_ai_tools(const EnvLookup& env = process_env());

// The running executable's path, or "orvane" when the system cannot tell it.
std::string current_binary_path();

// The settings' integration information; `bound_port` is the running server's port, if any.
AiIntegrationInfo build_integration_info(const Settings& settings,
                                         std::optional<std::uint16_t> bound_port,
                                         const std::string& binary_path = current_binary_path());

}  // namespace orvane
