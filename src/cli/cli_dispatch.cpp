// The command-line client's entry: "--json", the data directory, the command word, the
// output envelope and the exit code.
#include <unistd.h>

#include <cerrno>

#include "cli/cli_commands.h"
#include "cli/notify.h"
#include "cli/run_cli.h"
#include "records/json_text.h"

namespace orvane {

namespace {

using Command = CliResult<ApiData> (*)(const CliArgs&, const CliRun&);
using Renderer = std::string (*)(const ApiData&);

struct CommandEntry {
    const char* word;
    Command run;
    Renderer render;  // nullptr: the data as indented JSON
};

constexpr CommandEntry kCommands[] = {
    {"status", cli_status, [](const ApiData& data) { return render_status_text(data.value()); }},
    {"summary", cli_summary, [](const ApiData& data) { return render_summary_text(data.value()); }},
    {"list", cli_list, [](const ApiData& data) { return render_list_text(data); }},
    {"add", cli_add, nullptr},
    {"batch-add", cli_batch_add, nullptr},
    {"update", cli_update, nullptr},
    {"done", cli_done, nullptr},
    {"delete", cli_delete, nullptr},
    {"restore", cli_restore, nullptr},
    {"defer", cli_defer, nullptr},
    {"subtask", cli_subtask, nullptr},
};

std::string success_text(const ApiData& data, bool json, Renderer render) {
    // The envelope keeps the data's compact text as it came: {"data":...,"ok":true}.
    if (json) return "{\"data\":" + data.compact_text() + ",\"ok\":true}";
    return render ? render(data) : cli_indented_json(data);
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

CliResult<std::string> cli_dispatch(const CliArgs& arguments, const std::filesystem::path& data_dir,
                                    const CliEnvironment& environment) {
    CliArgs args;
    bool json = false;
    for (const std::string& arg : arguments) {
        if (arg == "--json") {
            json = true;
        } else {
            args.push_back(arg);
        }
    }
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        if (json) return success_text(nlohmann::json{{"help", cli_usage_text()}}, true, nullptr);
        return cli_usage_text();
    }
    const std::string& word = args[0];
    const CliArgs rest(args.begin() + 1, args.end());
    const CliRun run{data_dir, json, &environment};
    if (word == "notify") {
        auto request = cli_notify(rest, json, environment);
        if (!request) return tl::unexpected(request.error());
        auto data = cli_request(run, "POST", request->path, request->body);
        if (!data) return tl::unexpected(data.error());
        return success_text(*data, json, nullptr);
    }
    for (const CommandEntry& command : kCommands) {
        if (word != command.word) continue;
        auto data = command.run(rest, run);
        if (!data) return tl::unexpected(data.error());
        return success_text(*data, json, command.render);
    }
    return tl::unexpected(
        CliError{"UNKNOWN_COMMAND",
                 "Unknown subcommand: " + word + ". Run `orvane cli help` for usage.", json});
}

CliOutcome run_cli_in(const CliArgs& arguments, const CliEnvironment& environment) {
    bool json = false;
    for (const std::string& arg : arguments) json = json || arg == "--json";
    CliOutcome outcome;
    auto data_dir = resolve_data_dir(environment.env);
    CliResult<std::string> result = data_dir
                                        ? cli_dispatch(arguments, *data_dir, environment)
                                        : tl::unexpected(cli_client_error(data_dir.error(), json));
    if (result) {
        outcome.out = *result + "\n";
        return outcome;
    }
    outcome.exit_code = 1;
    (result.error().json ? outcome.out : outcome.err) = cli_format_error(result.error()) + "\n";
    return outcome;
}

int run_cli(const std::vector<std::string>& arguments) {
    const CliOutcome outcome = run_cli_in(arguments, process_cli_environment());
    // A closed standard stream leaves nothing more to do than to report the failure by the
    // exit code.
    const bool written =
        write_all(STDOUT_FILENO, outcome.out) && write_all(STDERR_FILENO, outcome.err);
    return written ? outcome.exit_code : 1;
}

}  // namespace orvane
