// add, batch-add and update: bodies built from flags (or read from a JSON document) and sent
// as one request.
#include "api_client/decimal.h"
#include "api_client/file_text.h"
#include "cli/cli_commands.h"
#include "common/unicode_text.h"
#include "records/json_text.h"

namespace orvane {

namespace {

// A source past the bound is refused before it is read to its end: whatever it held could not
// be sent.
std::string input_error(const Error& error) {
    // Only this kind is reworded as a size problem; any other error keeps its own text.
    if (error.kind() != ErrorKind::invalid_input) return error;
    // The shift turns bytes into whole MiB: 8388608 would be shown as 8.
    return "the input is larger than " + std::to_string(kMaxCliInputBytes >> 20) +
           " MiB; a request carries at most 4 MiB";
}

bool is_one_of(const std::string& arg, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (arg == name) return true;
    }
    return false;
}

// Whatever is not listed falls through to "notes". A flag added to a takes_value list therefore
// needs a row here or a branch of its own, or its value would silently be stored as the notes.
const char* body_key_for(const std::string& flag) {
    if (flag == "--title") return "title";
    if (flag == "--priority") return "priority";
    if (flag == "--est") return "estimatedMin";
    if (flag == "--date") return "scheduledDate";
    if (flag == "--start") return "startAt";
    if (flag == "--due") return "dueAt";
    return "notes";
}

}  // namespace

CliResult<ApiData> cli_add(const CliArgs& args, const CliRun& run) {
    nlohmann::json body = nlohmann::json::object();
    FlagWalk walk;
    walk.takes_value = [](const std::string& arg) {
        return is_one_of(
            arg, {"--priority", "--est", "--date", "--start", "--due", "--notes", "--subtask"});
    };
    // A repeated flag overwrites its earlier value, except --subtask, which collects. The value is
    // dereferenced unchecked because every flag named here takes one.
    walk.on_flag = [&](const std::string& flag,
                       const std::string* value) -> std::optional<CliError> {
        if (flag == "--est") {
            auto minutes = parse_decimal_i64(*value);
            if (!minutes) return cli_usage_error("Invalid --est integer: " + *value, run.json);
            body["estimatedMin"] = *minutes;
        } else if (flag == "--subtask") {
            // The first use finds no such key: operator[] creates a null, and push_back turns it
            // into an array. Later subtasks follow in the order given.
            body["subtasks"].push_back(*value);
        } else {
            body[body_key_for(flag)] = *value;
        }
        return std::nullopt;
    };
    walk.unknown_flag = "Unknown add flag: ";
    auto title = cli_walk_arguments(args, run.json, walk);
    if (!title) return tl::unexpected(title.error());
    // A missing title and one of nothing but white space both end up as an empty view and get the
    // usage error. The view points into title, which lives until it is copied into the body.
    const std::string_view trimmed = *title ? trim_unicode_space(**title) : std::string_view();
    if (trimmed.empty())
        return tl::unexpected(cli_usage_error("Usage: add <title> [flags]", run.json));
    body["title"] = std::string(trimmed);
    return cli_request(run, "POST", "/api/v1/tasks", body);
}

// Reads one JSON document and sends it on as the body. The arguments are checked to the end before
// anything is read. If both sources are given the file wins and standard input is left unread; of
// several --file flags the last counts.
CliResult<ApiData> cli_batch_add(const CliArgs& args, const CliRun& run) {
    std::optional<std::string> path;
    bool from_stdin = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--file") {
            auto value = cli_flag_value(args, i, "--file", run.json);
            if (!value) return tl::unexpected(value.error());
            path = *value;
        } else if (args[i] == "--stdin") {
            from_stdin = true;
        } else {
            return tl::unexpected(
                cli_usage_error("Unknown batch-add argument: " + args[i], run.json));
        }
    }
    std::string text;
    if (path) {
        auto content = read_utf8_file(*path, kMaxCliInputBytes);
        if (!content) {
            return tl::unexpected(cli_usage_error(
                "Failed to read " + *path + ": " + input_error(content.error()), run.json));
        }
        text = std::move(*content);
    } else if (from_stdin) {
        auto content = run.environment->read_stdin();
        // A failure on standard input is reported as IO_ERROR, whereas an unreadable file counts
        // as a usage error, since its path came from the command line.
        if (!content)
            return tl::unexpected(CliError{
                "IO_ERROR", "Failed to read stdin: " + input_error(content.error()), run.json});
        text = std::move(*content);
    } else {
        return tl::unexpected(
            cli_usage_error("Usage: batch-add --stdin | --file <path>", run.json));
    }
    // Parsing here refuses malformed text before a request is made. Of members with the same name
    // the last one is kept. The document's shape is not checked in this function.
    auto document = parse_json_text(text, DuplicateKeys::keep_last);
    if (!document) return tl::unexpected(cli_invalid_args_error(document.error(), run.json));
    return cli_request(run, "POST", "/api/v1/tasks/batch", *document);
}

// Sends only the fields whose flags were given. With an identifier and no flags the body is an
// empty object, and the request is still made.
CliResult<ApiData> cli_update(const CliArgs& args, const CliRun& run) {
    nlohmann::json body = nlohmann::json::object();
    FlagWalk walk;
    walk.takes_value = [](const std::string& arg) {
        return is_one_of(
            arg, {"--title", "--priority", "--est", "--date", "--start", "--due", "--notes"});
    };
    walk.on_flag = [&](const std::string& flag,
                       const std::string* value) -> std::optional<CliError> {
        // "null" clears only the fields that may be empty; the others take it as text.
        if (*value == "null" && is_one_of(flag, {"--est", "--start", "--due", "--notes"})) {
            // "--est null" stores a JSON null, while "--title null" stores the four letters. This
            // test has to come before the integer parsing, which would refuse the word.
            body[body_key_for(flag)] = nullptr;
        } else if (flag == "--est") {
            auto minutes = parse_decimal_i64(*value);
            if (!minutes) return cli_usage_error("Invalid --est value: " + *value, run.json);
            body["estimatedMin"] = *minutes;
        } else {
            body[body_key_for(flag)] = *value;
        }
        return std::nullopt;
    };
    walk.unknown_flag = "Unknown update flag: ";
    auto id = cli_walk_arguments(args, run.json, walk);
    if (!id) return tl::unexpected(id.error());
    // The walk can succeed without having met a positional argument, so the identifier is checked
    // separately from the walk's error.
    if (!*id) return tl::unexpected(cli_usage_error("Usage: update <id> [flags]", run.json));
    return cli_request(run, "PATCH", "/api/v1/tasks/" + percent_encode(**id), body);
}

}  // namespace orvane
