// The command-line client's shared pieces: errors, argument readers, the usage text and the
// process environment.
#include "cli/cli_core.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "api_client/compact_json.h"
#include "api_client/file_text.h"
#include "cli/terminal_text.h"
#include "common/unicode_text.h"
#include "records/json_text.h"

namespace orvane {

// Supplies the pieces a command-line command is built from: access to the process, argument
// readers, the single API request, and the text for results and errors. A command reads its
// arguments with the walker or the single-argument reader, sends its request through cli_request,
// and has the answer laid out as a CliText. Failures travel as a CliError that carries the json
// flag, because the final formatting sees only the error and not the run it came from.
CliEnvironment process_cli_environment() {
    CliEnvironment environment;
    environment.env = process_env();
    environment.current_dir = []() -> std::optional<std::string> {
        // Let the C library size the buffer: a working directory may be longer than PATH_MAX.
        std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
        // getcwd returns null on failure, for example when the directory has been removed; the
        // text must not be built from that.
        if (!path) return std::nullopt;
        return utf8_lossy(path.get());
    };
    environment.read_stdin = []() -> Result<std::string> {
        return read_utf8_fd(STDIN_FILENO, kMaxCliInputBytes);
    };
    return environment;
}

CliError cli_usage_error(std::string message, bool json) {
    return {"INVALID_ARGS", std::move(message), json};
}

CliError cli_invalid_args_error(const std::string& parse_error, bool json) {
    return {"INVALID_ARGS", "Invalid JSON input: " + parse_error, json};
}

CliError cli_client_error(const ClientError& error, bool json) {
    return {error.code, error.message, json};
}

CliResult<std::string> cli_flag_value(const CliArgs& args, std::size_t& position,
                                      const std::string& flag, bool json) {
    // With one argument, "--est" at position 0, the test is 1 < 1 and the flag is refused.
    // Otherwise the caller's index moves onto the value, so its loop does not read the value again
    // as an argument.
    if (position + 1 < args.size()) {
        ++position;
        return args[position];
    }
    return tl::unexpected(cli_usage_error("Flag " + flag + " requires a value", json));
}

CliResult<std::string> cli_single_argument(const CliArgs& args, const std::string& usage,
                                           bool json) {
    // The empty check comes first so that args[0][0] is read only from a non-empty text. An empty
    // argument is therefore accepted here, while "-5" gets the usage error.
    if (args.size() == 1 && (args[0].empty() || args[0][0] != '-')) return args[0];
    return tl::unexpected(cli_usage_error("Usage: " + usage, json));
}

// Goes through the arguments once, and the order of the tests decides what each one is. For {"a",
// "--est", "30"}, with "--est" taking a value, "a" becomes the positional, then "--est" takes "30"
// and moves i to 2, and the loop ends at 3.
CliResult<std::optional<std::string>> cli_walk_arguments(const CliArgs& args, bool json,
                                                         const FlagWalk& walk) {
    std::optional<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::optional<CliError> error;
        // Tested before the dash check, so a value such as "-x" after its flag is consumed as a
        // value and not refused as an unknown flag.
        if (walk.takes_value(arg)) {
            auto value = cli_flag_value(args, i, arg, json);
            if (!value) return tl::unexpected(value.error());
            error = walk.on_flag(arg, &*value);
        } else if (walk.is_switch && walk.is_switch(arg)) {
            // A null value tells on_flag that this is a switch; is_switch itself is tested first
            // because calling an empty std::function throws.
            error = walk.on_flag(arg, nullptr);
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" lands here too, while an empty argument falls through and counts as a
            // positional.
            error = cli_usage_error(walk.unknown_flag + arg, json);
        } else if (positional) {
            // The optional is tested, not its text, so an empty first positional still causes a
            // second one to be refused.
            error = cli_usage_error("Unexpected extra positional argument: " + arg, json);
        } else {
            positional = arg;
        }
        if (error) return tl::unexpected(*error);
    }
    return positional;
}

std::string cli_format_error(const CliError& error) {
    if (error.json) {
        // Keys of an nlohmann::json object are kept sorted, so "error" precedes "ok" and "code"
        // precedes "message" whatever the order written here.
        nlohmann::json envelope = {{"error", {{"code", error.code}, {"message", error.message}}},
                                   {"ok", false}};
        return write_json_compact(envelope);
    }
    // Messages carry outside texts (titles, ids, answers of the server): one error, one line.
    return "[" + error.code + "] " + escape_terminal_controls(error.message);
}

std::string cli_indented_json(const nlohmann::json& data) {
    // The line feeds belong to the indented layout and must survive the escaping; in
    // cli_format_error they are not kept, which holds an error to one line.
    return escape_terminal_controls(write_json_pretty(data), LineFeeds::keep);
}

// The returned view points into storage this object owns, so it must not be used after the CliText
// is gone. When the owner is an ApiData neither test matches, and the part chosen at construction
// is returned.
std::string_view CliText::view() const {
    if (const auto* text = std::get_if<std::string>(&m_owner)) return *text;
    if (const auto* bytes = std::get_if<ByteBuffer>(&m_owner)) return bytes->view();
    return m_part;
}

CliResult<nlohmann::json> cli_data_value(const ApiData& data, bool json) {
    auto value = data.value();
    if (!value) return tl::unexpected(cli_client_error(value.error(), json));
    return std::move(*value);
}

// Tries the direct layout first and falls back to parsing when the answer is not compact or the
// append reports false. The buffer is local to the attempt, so anything a failed append left in it
// is dropped and cannot mix with the parsed output.
CliResult<CliText> cli_indented_json(const ApiData& data, bool json) {
    if (const auto compact = data.compact()) {
        ByteBuffer pretty;
        if (append_pretty_if_compact(pretty, *compact, PrettyFor::terminal))
            return CliText(std::move(pretty));
    }
    auto value = cli_data_value(data, json);
    if (!value) return tl::unexpected(value.error());
    return CliText(cli_indented_json(*value));
}

CliResult<ApiData> cli_request(const CliRun& run, std::string_view method, std::string_view path,
                               const std::optional<nlohmann::json>& body) {
    // The error takes the run's json flag here, which later makes cli_format_error choose between
    // the envelope and the plain line.
    auto answer = api_request_data(run.data_dir, method, path, body);
    if (!answer) return tl::unexpected(cli_client_error(answer.error(), run.json));
    return std::move(*answer);
}

const std::string& cli_usage_text() {
    static const std::string text =
        "Orvane CLI (talks to running Orvane desktop app via local HTTP API)\n"
        "\n"
        "Global flags:\n"
        "  --json                 Output machine-readable JSON envelope\n"
        "\n"
        "Commands:\n"
        "  status\n"
        "  summary [--date YYYY-MM-DD]\n"
        "  list [--date YYYY-MM-DD] [--status pending|completed|abandoned] [--priority "
        "P0|P1|P2|P3] "
        "[-q|--query TEXT] [--include-deleted]\n"
        "  add <title> [--priority P0..P3] [--est MIN] [--date YYYY-MM-DD] [--start ISO] [--due "
        "ISO] "
        "[--notes TEXT] [--subtask TEXT]...\n"
        "  batch-add --stdin | --file <path>\n"
        "  update <id> [--title ...] [--priority ...] [--est MIN|null] [--date ...] [--start "
        "ISO|null] "
        "[--due ISO|null] [--notes TEXT|null]\n"
        "  done <id> [--undo]\n"
        "  delete <id>\n"
        "  restore <id>\n"
        "  defer <id> <today|tomorrow|plus_1h|+1h>\n"
        "  notify [<task_id>] [--title TEXT] [--state needs_attention|waiting|focusing] [--message "
        "TEXT] "
        "[--app NAME] [--bundle-id ID] [--window TITLE] [--pid N] [--cwd PATH] [--no-detect] "
        "[--no-auto-focus]\n"
        "  subtask add <task_id> <title>\n"
        "  subtask toggle <subtask_id>\n"
        "  subtask delete <subtask_id>\n"
        "  help";
    // The text is a function-local static, built on the first call, so the returned reference
    // stays valid after the call.
    return text;
}

}  // namespace orvane
