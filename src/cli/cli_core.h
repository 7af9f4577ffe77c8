// What every command of the command-line client shares: the error record, the argument
// readers, the run context and the printing of errors.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tl/expected.hpp>
#include <variant>
#include <vector>

#include "api_client/api_client.h"
#include "common/byte_buffer.h"
#include "common/data_dir.h"
#include "common/result.h"

namespace orvane {

// A failed command: INVALID_ARGS, IO_ERROR, UNKNOWN_COMMAND or a ClientError's code; `json`
// tells whether the invocation carried "--json".
struct CliError {
    std::string code;
    std::string message;
    bool json = false;
};

template <typename T>
using CliResult = tl::expected<T, CliError>;

using CliArgs = std::vector<std::string>;

// The most `batch-add` reads from a file or standard input: a request carries at most 4 MiB,
// and a laid-out document may shrink to half its size when it is sent compact.
inline constexpr std::size_t kMaxCliInputBytes = std::size_t{8} << 20;

// What a command may read from outside besides the local API.
struct CliEnvironment {
    EnvLookup env;
    // The process's current directory as text (invalid UTF-8 replaced); none when unreadable.
    std::function<std::optional<std::string>()> current_dir;
    // Standard input to its end as UTF-8 text, or the system's description of the failure;
    // more than kMaxCliInputBytes fails with kind invalid_input.
    std::function<Result<std::string>()> read_stdin;
};

// The environment of this process.
CliEnvironment process_cli_environment();

// One invocation: the data directory, the json flag and the outside world.
struct CliRun {
    std::filesystem::path data_dir;
    bool json = false;
    const CliEnvironment* environment = nullptr;
};

CliError cli_usage_error(std::string message, bool json);
CliError cli_invalid_args_error(const std::string& parse_error, bool json);
CliError cli_client_error(const ClientError& error, bool json);

// The value after the flag at `position` (which is advanced to it), whatever it looks like.
CliResult<std::string> cli_flag_value(const CliArgs& args, std::size_t& position,
                                      const std::string& flag, bool json);
// The one positional argument of a command that takes exactly one.
CliResult<std::string> cli_single_argument(const CliArgs& args, const std::string& usage,
                                           bool json);

// The walk shared by the commands that take one optional positional argument among flags:
// a flag that takes a value gets the next argument whatever it is; any other argument that
// begins with "-" and is no switch is refused with `unknown_flag` followed by it; a second
// positional argument is refused. Returns the positional argument, if any.
struct FlagWalk {
    std::function<bool(const std::string& arg)> takes_value;
    std::function<bool(const std::string& arg)> is_switch;  // may be empty
    // Called for each flag in order, `value` null for a switch; an error ends the walk.
    std::function<std::optional<CliError>(const std::string& flag, const std::string* value)>
        on_flag;
    std::string unknown_flag;
};
CliResult<std::optional<std::string>> cli_walk_arguments(const CliArgs& args, bool json,
                                                         const FlagWalk& walk);

// {"error":{...},"ok":false} with "--json", else "[CODE] message".
std::string cli_format_error(const CliError& error);

// What a successful command prints: a text of its own, or a part of the answer it came in,
// printed from there without a copy.
class CliText {
  public:
    CliText(std::string text) : m_owner(std::move(text)) {}
    CliText(ByteBuffer bytes) : m_owner(std::move(bytes)) {}
    // `part` lies inside the answer that `data` keeps.
    CliText(ApiData data, std::string_view part) : m_owner(std::move(data)), m_part(part) {}

    std::string_view view() const;

  private:
    std::variant<std::string, ByteBuffer, ApiData> m_owner;
    std::string_view m_part;
};

// The data as indented JSON for the terminal: controls that JSON leaves raw (DEL, C1) escaped.
std::string cli_indented_json(const nlohmann::json& data);
// The same of an answer's data, laid straight from the answer when it has the compact layout;
// the request's error when the answer turns out bad.
CliResult<CliText> cli_indented_json(const ApiData& data, bool json);
// The data as a value, an answer that turns out bad failing as its request would have.
CliResult<nlohmann::json> cli_data_value(const ApiData& data, bool json);

// The one request of a command, its ClientError turned into a CliError.
CliResult<ApiData> cli_request(const CliRun& run, std::string_view method, std::string_view path,
                               const std::optional<nlohmann::json>& body);

// The usage text, lines joined by line feeds, no line feed at the end.
const std::string& cli_usage_text();

}  // namespace orvane
