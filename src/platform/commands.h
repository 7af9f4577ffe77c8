// The registry of native commands that pages call by name, and the decoding of their arguments
// with the bridge's own error texts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "common/result.h"

namespace orvane {

using json = nlohmann::json;

// A command's answer value: a JSON value, or JSON text a record writer already produced (so the
// record keeps its declared key order on its way to the page).
class CommandValue {
  public:
    CommandValue(json value) : m_value(std::move(value)) {}  // NOLINT: implicit by design
    static CommandValue from_text(std::string json_text);

    // Compact JSON text; never throws (invalid UTF-8 is replaced).
    std::string text() const;
    // The value itself; JSON text is parsed (null when it is not JSON).
    json value() const;

  private:
    struct Text {
        std::string text;
    };
    explicit CommandValue(Text text) : m_value(std::move(text)) {}
    std::variant<json, Text> m_value;
};

using CommandResult = Result<CommandValue>;

// Compact JSON text of a value; never throws (invalid UTF-8 is replaced).
std::string compact_json(const json& value);

// One call as it arrived from a page.
struct CommandCall {
    std::string window_label;  // the calling window
    std::string name;
    json args = json::object();
};

// Carries exactly one answer back to the calling page. May be called from any thread; a second
// call is ignored. When the last copy goes without an answer, the page gets
// "command ended without an answer".
class Reply {
  public:
    using Sink = std::function<void(CommandResult)>;
    Reply() = default;
    explicit Reply(Sink sink);
    void operator()(CommandResult answer) const;
    explicit operator bool() const { return m_state != nullptr; }

  private:
    struct State;
    std::shared_ptr<State> m_state;
};

// A command answering at once, on the thread that dispatched it (the main thread).
using CommandHandler = std::function<CommandResult(const CommandCall&)>;
// A command answering later: it takes the reply and may hand it to a worker.
using AsyncCommandHandler = std::function<void(CommandCall, Reply)>;

// "Command {name} not found".
std::string command_not_found(std::string_view name);
// "invalid args `{key}` for command `{command}`: {cause}".
std::string invalid_args(std::string_view key, std::string_view command, std::string_view cause);
// "command {command} missing required key {key}".
std::string missing_required_key(std::string_view command, std::string_view key);
// "state not managed for field `{parameter}` on command `{command}`": a given parameter
// (`state`, `dndState`, `apiState`, `apiServer`) that is not in place yet.
std::string state_not_managed(std::string_view parameter, std::string_view command);

// Names are compared exactly, byte for byte. Filled before the first window opens; afterwards
// read-only, so dispatch needs no lock.
class CommandRegistry {
  public:
    // A second handler under the same name replaces the first.
    void add(std::string name, CommandHandler handler);
    void add_async(std::string name, AsyncCommandHandler handler);

    bool contains(std::string_view name) const;
    std::vector<std::string> names() const;

    // Runs the named command; an unknown name answers "Command {name} not found". An exception
    // that leaves a handler is answered as its text instead of ending the process.
    void dispatch(CommandCall call, Reply reply) const;

  private:
    struct Entry {
        CommandHandler sync;
        AsyncCommandHandler async;
    };
    std::unordered_map<std::string, Entry> m_commands;
};

// Decodes the page arguments of one call. Keys are looked up exactly (camelCase); keys a command
// does not declare are ignored. Each failure is already the bridge's whole error text.
class CommandArgs {
  public:
    explicit CommandArgs(const CommandCall& call) : m_call(call) {}

    Result<std::string> text(std::string_view key) const;
    Result<std::optional<std::string>> optional_text(std::string_view key) const;
    Result<bool> boolean(std::string_view key) const;
    Result<std::optional<bool>> optional_boolean(std::string_view key) const;
    Result<double> number(std::string_view key) const;
    Result<std::optional<double>> optional_number(std::string_view key) const;
    Result<std::optional<std::int64_t>> optional_integer(std::string_view key) const;
    Result<std::vector<std::string>> texts(std::string_view key) const;
    Result<std::optional<std::vector<std::uint8_t>>> optional_bytes(std::string_view key) const;

    // A record decoded by its own JSON form; `read` returns the reader's message on failure.
    template <typename T>
    Result<T> record(std::string_view key,
                     const std::function<Result<T>(const json&)>& read) const {
        const json* value = find(key);
        if (value == nullptr) return fail(missing(key));
        auto decoded = read(*value);
        if (!decoded) return fail(invalid_args(key, m_call.name, decoded.error()));
        return decoded;
    }

    // The raw value under `key`, or null when the key is missing.
    const json* find(std::string_view key) const;

  private:
    enum class Presence { Required, Optional };
    template <typename T>
    Result<std::optional<T>> scalar(std::string_view key, bool (json::*is)() const noexcept,
                                    std::string_view expected, Presence presence) const;
    std::string missing(std::string_view key) const;
    const CommandCall& m_call;
};

// The JSON reader's type error for a value of the wrong kind:
// "invalid type: integer `5`, expected a string".
std::string invalid_type(const json& found, std::string_view expected);

}  // namespace orvane
