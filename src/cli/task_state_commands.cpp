// done, delete, restore, defer and subtask: one route each, identifiers percent-encoded into
// the path.
#include "cli/cli_commands.h"

namespace orvane {

// Changes the state of tasks and subtasks, with one request per command. Each function checks its
// arguments first and returns a usage error without sending anything if they do not fit.
// Identifiers go percent-encoded into the path, while titles, modes and the completed flag travel
// in a JSON body; the other requests have none. The functions share no state and return what
// cli_request gives them.
CliResult<ApiData> cli_done(const CliArgs& args, const CliRun& run) {
    std::optional<std::string> id;
    bool undo = false;
    for (const std::string& arg : args) {
        if (arg == "--undo") {
            // The switch may stand before or after the identifier, since the request is built only
            // after the loop.
            undo = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // Anything that starts with a dash is taken for a flag, so an identifier of that form
            // cannot be given here.
            return tl::unexpected(cli_usage_error("Unknown done flag: " + arg, run.json));
        } else if (id) {
            return tl::unexpected(cli_usage_error("Unexpected argument: " + arg, run.json));
        } else {
            id = arg;
        }
    }
    if (!id) return tl::unexpected(cli_usage_error("Usage: done <id> [--undo]", run.json));
    // One route serves both directions: plain done sends completed as true, --undo sends false.
    return cli_request(run, "POST", "/api/v1/tasks/" + percent_encode(*id) + "/complete",
                       nlohmann::json{{"completed", !undo}});
}

CliResult<ApiData> cli_delete(const CliArgs& args, const CliRun& run) {
    auto id = cli_single_argument(args, "delete <id>", run.json);
    if (!id) return tl::unexpected(id.error());
    return cli_request(run, "POST", "/api/v1/tasks/" + percent_encode(*id) + "/delete",
                       std::nullopt);
}

CliResult<ApiData> cli_restore(const CliArgs& args, const CliRun& run) {
    auto id = cli_single_argument(args, "restore <id>", run.json);
    if (!id) return tl::unexpected(id.error());
    return cli_request(run, "POST", "/api/v1/tasks/" + percent_encode(*id) + "/restore",
                       std::nullopt);
}

CliResult<ApiData> cli_defer(const CliArgs& args, const CliRun& run) {
    if (args.size() != 2) {
        return tl::unexpected(
            cli_usage_error("Usage: defer <id> <today|tomorrow|plus_1h|+1h>", run.json));
    }
    // The mode is passed on as typed; only the number of arguments is checked here.
    return cli_request(run, "POST", "/api/v1/tasks/" + percent_encode(args[0]) + "/defer",
                       nlohmann::json{{"mode", args[1]}});
}

CliResult<ApiData> cli_subtask(const CliArgs& args, const CliRun& run) {
    if (args.empty())
        return tl::unexpected(cli_usage_error("Usage: subtask <add|toggle|delete> ...", run.json));
    const std::string& action = args[0];
    if (action == "add") {
        // The counts include the action word itself: "add", the task identifier and the title make
        // 3. A title with spaces must therefore arrive as one argument.
        if (args.size() != 3)
            return tl::unexpected(
                cli_usage_error("Usage: subtask add <task_id> <title>", run.json));
        return cli_request(run, "POST", "/api/v1/tasks/" + percent_encode(args[1]) + "/subtasks",
                           nlohmann::json{{"title", args[2]}});
    }
    if (action == "toggle") {
        if (args.size() != 2)
            return tl::unexpected(cli_usage_error("Usage: subtask toggle <subtask_id>", run.json));
        // Toggle and delete address the subtask by its own identifier, so the task's is not
        // needed; only add goes through the task's route.
        return cli_request(run, "POST", "/api/v1/subtasks/" + percent_encode(args[1]) + "/toggle",
                           std::nullopt);
    }
    if (action == "delete") {
        if (args.size() != 2)
            return tl::unexpected(cli_usage_error("Usage: subtask delete <subtask_id>", run.json));
        return cli_request(run, "DELETE", "/api/v1/subtasks/" + percent_encode(args[1]),
                           std::nullopt);
    }
    return tl::unexpected(cli_usage_error("Unknown subtask subcommand: " + action, run.json));
}

}  // namespace orvane
