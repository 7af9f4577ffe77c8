// The commands of the command-line client; each checks its arguments before any request and
// makes at most one request.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_core.h"

namespace orvane {

// Query commands and their text forms.
CliResult<nlohmann::json> cli_status(const CliArgs& args, const CliRun& run);
CliResult<nlohmann::json> cli_summary(const CliArgs& args, const CliRun& run);
CliResult<nlohmann::json> cli_list(const CliArgs& args, const CliRun& run);
std::string render_status_text(const nlohmann::json& data);
std::string render_summary_text(const nlohmann::json& data);
std::string render_list_text(const nlohmann::json& data);

// Creating and editing tasks.
CliResult<nlohmann::json> cli_add(const CliArgs& args, const CliRun& run);
CliResult<nlohmann::json> cli_batch_add(const CliArgs& args, const CliRun& run);
CliResult<nlohmann::json> cli_update(const CliArgs& args, const CliRun& run);

// State changes of one task or subtask.
CliResult<nlohmann::json> cli_done(const CliArgs& args, const CliRun& run);
CliResult<nlohmann::json> cli_delete(const CliArgs& args, const CliRun& run);
CliResult<nlohmann::json> cli_restore(const CliArgs& args, const CliRun& run);
CliResult<nlohmann::json> cli_defer(const CliArgs& args, const CliRun& run);
CliResult<nlohmann::json> cli_subtask(const CliArgs& args, const CliRun& run);

// Drops every "--json" (setting the json flag), runs the command named by the first remaining
// argument and returns the text to print.
CliResult<std::string> cli_dispatch(const CliArgs& arguments, const std::filesystem::path& data_dir,
                                    const CliEnvironment& environment);

}  // namespace orvane
