// The pieces a row of the native command table is written with: what it is given and decodes
// from the page (in its order), where it runs, and its body over the decoded values.
//
//   command("defer_task", CommandRuns::main_thread,
//           given(store(), text("id"), text("mode"), text("logicalToday")),
//           [](AppContext& app, DbState db, std::string id, std::string mode, std::string today) {
//               return ...;  // a CommandResult, a Status or a Result of a record
//           })
//
// The first value that cannot be had ends the call with its error, so a row's decoding order is
// the order in which the page learns what is wrong.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/app_context.h"
#include "common/try.h"
#include "platform/commands.h"
#include "records/records.h"

namespace orvane {

class ApiServerState;

enum class CommandRuns {
    // Answers at once on the main thread, where the page's call arrives.
    main_thread,
    // Runs on a thread of its own (dialogs, the clipboard, new windows) and answers from there.
    task,
};

using CommandBody = std::function<CommandResult(AppContext&, const CommandCall&)>;

struct CommandRow {
    std::string_view name;
    CommandRuns runs;
    CommandBody body;
    // The page arguments it decodes, by key, in its decoding order (the contract file lists them).
    std::vector<std::string_view> argument_keys;
};

// One value a row is given: state of the application or an argument of the page.
struct CommandInput {
    AppContext& app;
    const CommandCall& call;
    CommandArgs args;
};
template <typename T>
struct Given {
    std::function<Result<T>(const CommandInput&)> get;
    // The page argument it decodes; empty for state of the application.
    std::string_view key;
    Result<T> operator()(const CommandInput& in) const { return get(in); }
};

// ---- Given state; each names its parameter in the bridge's error while it is not in place ----

// DbState (`state`).
Given<DbState> store();
// The local API's state under the parameter name the command declares ("apiState",
// "apiServer").
Given<std::shared_ptr<ApiServerState>> api_server(std::string_view parameter);

// ---- Page arguments, by their camelCase key ----

Given<std::string> text(std::string_view key);
Given<std::optional<std::string>> optional_text(std::string_view key);
Given<bool> boolean(std::string_view key);
Given<std::optional<bool>> optional_boolean(std::string_view key);
Given<double> number(std::string_view key);
Given<std::optional<double>> optional_number(std::string_view key);
Given<std::optional<std::int64_t>> optional_integer(std::string_view key);
Given<std::vector<std::string>> texts(std::string_view key);
Given<std::optional<std::vector<std::uint8_t>>> optional_bytes(std::string_view key);
// A record decoded by its own JSON form.
template <typename T>
Given<T> record(std::string_view key, Result<T> (*read)(const json&)) {
    return {[key, read](const CommandInput& in) { return in.args.record<T>(key, read); }, key};
}

template <typename... T>
std::tuple<Given<T>...> given(Given<T>... values) {
    return {std::move(values)...};
}

// ---- Answers: records keep their declared key order ----

inline CommandResult answer(CommandResult result) { return result; }
CommandResult answer(const Status& status);
CommandResult answer(const Result<Task>& task);
CommandResult answer(const Result<Subtask>& subtask);
CommandResult answer(const Result<Snapshot>& snapshot);
CommandResult answer(const Result<Settings>& settings);
CommandResult answer(const Result<std::vector<Task>>& tasks);
// A value written by `write` into JSON text.
template <typename T, typename Writer>
CommandResult answer_written(const Result<T>& value, Writer&& write) {
    if (!value) return fail(value.error());
    return CommandValue::from_text(write(*value));
}

namespace command_rows_detail {

template <std::size_t I, typename Tuple, typename Body, typename... Decoded>
CommandResult decode_then_run(const CommandInput& in, const Tuple& values, const Body& body,
                              Decoded&&... decoded) {
    if constexpr (I == std::tuple_size_v<Tuple>) {
        return answer(body(in.app, std::forward<Decoded>(decoded)...));
    } else {
        auto value = std::get<I>(values)(in);
        if (!value) return fail(std::move(value).error());
        return decode_then_run<I + 1>(in, values, body, std::forward<Decoded>(decoded)...,
                                      std::move(*value));
    }
}

}  // namespace command_rows_detail

// A row whose body takes the application handle and the values in the order given.
template <typename... T, typename Body>
CommandRow command(std::string_view name, CommandRuns runs, std::tuple<Given<T>...> values,
                   Body body) {
    std::vector<std::string_view> keys;
    std::apply(
        [&keys](const auto&... value) {
            ((value.key.empty() ? void() : keys.push_back(value.key)), ...);
        },
        values);
    return CommandRow{name, runs,
                      [values = std::move(values), body = std::move(body)](
                          AppContext& app, const CommandCall& call) -> CommandResult {
                          const CommandInput in{app, call, CommandArgs(call)};
                          return command_rows_detail::decode_then_run<0>(in, values, body);
                      },
                      std::move(keys)};
}

}  // namespace orvane
