// The notify command and the detection of the terminal or editor it runs in.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "cli/cli_core.h"

namespace orvane {

// Where a notify call comes from; every field optional.
struct NotifySource {
    std::optional<std::string> sourceApp;
    std::optional<std::string> sourceBundleId;
    std::optional<std::string> sourceWindowTitle;
    std::optional<std::int64_t> sourcePid;
    std::optional<std::string> sourceCwd;
};

// The route and body of one notify call.
struct NotifyRequest {
    std::string path;
    nlohmann::json body;
};

// The variable trimmed of Unicode white space; none when unset, not valid UTF-8 or blank.
std::optional<std::string> env_var_trimmed(const EnvLookup& env, const std::string& name);

std::optional<std::string> app_name_for_bundle_id(const std::string& bundle_id);
std::optional<std::pair<std::string, std::string>> app_for_term_program(const std::string& value);

// Reads the environment and the current directory only; never fails.
NotifySource detect_notify_source(const CliEnvironment& environment);

CliResult<NotifyRequest> cli_notify(const CliArgs& args, bool json,
                                    const CliEnvironment& environment);

}  // namespace orvane
