// The command-line client's entry: "--json", the data directory, the command word, the
// output envelope and the exit code.
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <vector>

#include "api_client/compact_json.h"
#include "cli/cli_commands.h"
#include "cli/notify.h"
#include "cli/run_cli.h"
#include "records/json_text.h"

namespace orvane {

namespace {

using Command = CliResult<ApiData> (*)(const CliArgs&, const CliRun&);
using Renderer = CliResult<CliText> (*)(const ApiData&, bool json);

// A text form rendered from the data's value.
template <std::string (*render)(const nlohmann::json&)>
CliResult<CliText> from_value(const ApiData& data, bool json) {
    auto value = cli_data_value(data, json);
    if (!value) return tl::unexpected(value.error());
    return CliText(render(*value));
}

struct CommandEntry {
    const char* word;
    Command run;
    Renderer render;  // nullptr: the data as indented JSON
};

constexpr CommandEntry kCommands[] = {
    {"status", cli_status, from_value<render_status_text>},
    {"summary", cli_summary, from_value<render_summary_text>},
    {"list", cli_list, render_list_text},
    {"add", cli_add, nullptr},
    {"batch-add", cli_batch_add, nullptr},
    {"update", cli_update, nullptr},
    {"done", cli_done, nullptr},
    {"delete", cli_delete, nullptr},
    {"restore", cli_restore, nullptr},
    {"defer", cli_defer, nullptr},
    {"subtask", cli_subtask, nullptr},
};

CliResult<CliText> success_text(ApiData data, bool json, Renderer render) {
    if (!json) return render ? render(data, json) : cli_indented_json(data, json);
    // The envelope {"data":...,"ok":true} is the answer itself when the answer has the compact
    // layout: it is printed as it came.
    const auto envelope = data.envelope();
    if (envelope && is_compact_layout(*data.compact())) {
        const std::string_view whole = *envelope;
        return CliText(std::move(data), whole);
    }
    auto value = cli_data_value(data, json);
    if (!value) return tl::unexpected(value.error());
    return CliText("{\"data\":" + write_json_compact(*value) + ",\"ok\":true}");
}

// Writes the pieces in order, whole; false when the stream fails.
bool write_all(int fd, std::initializer_list<std::string_view> pieces) {
    std::vector<iovec> left;
    for (std::string_view piece : pieces) {
        if (!piece.empty()) left.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    std::size_t first = 0;
    while (first < left.size()) {
        const ssize_t written =
            ::writev(fd, left.data() + first, static_cast<int>(left.size() - first));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        auto done = static_cast<std::size_t>(written);
        while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
        if (first < left.size()) {
            left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
            left[first].iov_len -= done;
        }
    }
    return true;
}

// One run: its printed text on success, or its error.
CliResult<CliText> run_once(const CliArgs& arguments, const CliEnvironment& environment) {
    bool json = false;
    for (const std::string& arg : arguments) json = json || arg == "--json";
    auto data_dir = resolve_data_dir(environment.env);
    if (!data_dir) return tl::unexpected(cli_client_error(data_dir.error(), json));
    return cli_dispatch(arguments, *data_dir, environment);
}

}  // namespace

CliResult<CliText> cli_dispatch(const CliArgs& arguments, const std::filesystem::path& data_dir,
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
        return CliText(cli_usage_text());
    }
    const std::string& word = args[0];
    const CliArgs rest(args.begin() + 1, args.end());
    const CliRun run{data_dir, json, &environment};
    if (word == "notify") {
        auto request = cli_notify(rest, json, environment);
        if (!request) return tl::unexpected(request.error());
        auto data = cli_request(run, "POST", request->path, request->body);
        if (!data) return tl::unexpected(data.error());
        return success_text(std::move(*data), json, nullptr);
    }
    for (const CommandEntry& command : kCommands) {
        if (word != command.word) continue;
        auto data = command.run(rest, run);
        if (!data) return tl::unexpected(data.error());
        return success_text(std::move(*data), json, command.render);
    }
    return tl::unexpected(
        CliError{"UNKNOWN_COMMAND",
                 "Unknown subcommand: " + word + ". Run `orvane cli help` for usage.", json});
}

CliOutcome run_cli_in(const CliArgs& arguments, const CliEnvironment& environment) {
    CliOutcome outcome;
    auto result = run_once(arguments, environment);
    if (result) {
        outcome.out = std::string(result->view()) + "\n";
        return outcome;
    }
    outcome.exit_code = 1;
    (result.error().json ? outcome.out : outcome.err) = cli_format_error(result.error()) + "\n";
    return outcome;
}

int run_cli(const std::vector<std::string>& arguments) {
    const auto result = run_once(arguments, process_cli_environment());
    // A closed standard stream leaves nothing more to do than to report the failure by the
    // exit code. A large answer is written from where it lies, its line feed beside it.
    if (result) return write_all(STDOUT_FILENO, {result->view(), "\n"}) ? 0 : 1;
    const std::string text = cli_format_error(result.error()) + "\n";
    write_all(result.error().json ? STDOUT_FILENO : STDERR_FILENO, {text});
    return 1;
}

}  // namespace orvane
