// The commands of the command-line client; each checks its arguments before any request and
// makes at most one request.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_core.h"

namespace orvane {

// Query commands and their text forms.
CliResult<ApiData> cli_status(const CliArgs& args, const CliRun& run);
CliResult<ApiData> cli_summary(const CliArgs& args, const CliRun& run);
CliResult<ApiData> cli_list(const CliArgs& args, const CliRun& run);
std::string render_status_text(const nlohmann::json& data);
std::string render_summary_text(const nlohmann::json& data);
std::string render_list_text(const nlohmann::json& data);
// The same lines, read straight from the answer in one pass when it has the compact layout.
CliResult<CliText> render_list_text(const ApiData& data, bool json);

// Creating and editing tasks.
CliResult<ApiData> cli_add(const CliArgs& args, const CliRun& run);
CliResult<ApiData> cli_batch_add(const CliArgs& args, const CliRun& run);
CliResult<ApiData> cli_update(const CliArgs& args, const CliRun& run);

// State changes of one task or subtask.
CliResult<ApiData> cli_done(const CliArgs& args, const CliRun& run);
CliResult<ApiData> cli_delete(const CliArgs& args, const CliRun& run);
CliResult<ApiData> cli_restore(const CliArgs& args, const CliRun& run);
CliResult<ApiData> cli_defer(const CliArgs& args, const CliRun& run);
CliResult<ApiData> cli_subtask(const CliArgs& args, const CliRun& run);

// Drops every "--json" (setting the json flag), runs the command named by the first remaining
// argument and returns the text to print.
CliResult<CliText> cli_dispatch(const CliArgs& arguments, const std::filesystem::path& data_dir,
                                const CliEnvironment& environment);

}  // namespace orvane
