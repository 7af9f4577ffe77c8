// What the command table's rows are given, and how their answers are written.
#include "app/command_rows.h"

#include "api_server/api_server_state.h"

namespace orvane {

namespace {

// A page argument read by one of the bridge's decoders.
template <typename T>
Given<T> argument(std::string_view key, Result<T> (CommandArgs::*read)(std::string_view) const) {
    // `read` is a pointer to a `CommandArgs` member, called on the arguments of the current call.
    // `key` is captured as a view, not a copy, so its characters must outlive the row; string
    // literals do.
    return {[key, read](const CommandInput& in) { return (in.args.*read)(key); }, key};
}

template <typename T, typename Writer>
CommandResult written(const Result<T>& value, Writer&& write) {
    return answer_written(value, std::forward<Writer>(write));
}

}  // namespace

Given<DbState> store() {
    // The empty key makes `command` leave this value out of `argument_keys`: a row given
    // `store()`, `text("id")` and `text("mode")` lists just `id` and `mode`.
    return {[](const CommandInput& in) { return in.app.db_for(in.call.name); }, {}};
}

Given<std::shared_ptr<ApiServerState>> api_server(std::string_view parameter) {
    return {[parameter](const CommandInput& in) -> Result<std::shared_ptr<ApiServerState>> {
                auto state = in.app.api_server.get();
                // Covers both a slot that was never set and one set to a null pointer, so a row's
                // body never receives null. The order matters, as `*state` may be read only once
                // the optional is known to be filled.
                if (!state || *state == nullptr) {
                    return fail(state_not_managed(parameter, in.call.name));
                }
                return *state;
            },
            {}};
}

// `T` is deduced from the decoder's return type: `CommandArgs::text` returns
// `Result<std::string>`, which gives a `Given<std::string>`. A decoder with another result type
// therefore doesn't compile here.
Given<std::string> text(std::string_view key) { return argument(key, &CommandArgs::text); }
Given<std::optional<std::string>> optional_text(std::string_view key) {
    return argument(key, &CommandArgs::optional_text);
}
Given<bool> boolean(std::string_view key) { return argument(key, &CommandArgs::boolean); }
Given<std::optional<bool>> optional_boolean(std::string_view key) {
    return argument(key, &CommandArgs::optional_boolean);
}
Given<double> number(std::string_view key) { return argument(key, &CommandArgs::number); }
Given<std::optional<double>> optional_number(std::string_view key) {
    return argument(key, &CommandArgs::optional_number);
}
Given<std::optional<std::int64_t>> optional_integer(std::string_view key) {
    return argument(key, &CommandArgs::optional_integer);
}
Given<std::vector<std::string>> texts(std::string_view key) {
    return argument(key, &CommandArgs::texts);
}
Given<std::optional<std::vector<std::uint8_t>>> optional_bytes(std::string_view key) {
    return argument(key, &CommandArgs::optional_bytes);
}

// Success carries no value, so the page is answered with null; an error passes through unchanged.
CommandResult answer(const Status& status) {
    if (!status) return fail(status.error());
    return CommandValue(nullptr);
}
// `decode_then_run` picks among these overloads by the return type of the row's body. The writer
// runs only on a value that is present, as `answer_written` returns a failed result's error first.
CommandResult answer(const Result<Task>& task) { return written(task, task_to_json); }
CommandResult answer(const Result<Subtask>& subtask) { return written(subtask, subtask_to_json); }
CommandResult answer(const Result<Snapshot>& snapshot) {
    return written(snapshot, snapshot_to_json);
}
CommandResult answer(const Result<Settings>& settings) {
    return written(settings, settings_to_json);
}
CommandResult answer(const Result<std::vector<Task>>& tasks) {
    return written(tasks, task_list_to_json);
}

}  // namespace orvane
