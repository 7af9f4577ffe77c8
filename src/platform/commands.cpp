// Native command registry, answer values and the decoding of page arguments.
#include "platform/commands.h"

#include <atomic>
#include <exception>
#include <limits>

namespace orvane {

// Holds the application's commands by name, runs them and carries their single answer back.
// CommandRegistry::dispatch picks the synchronous or asynchronous handler of an entry; handlers
// can read arguments through CommandArgs, whose failures are ready-made error texts. The answer is
// a CommandValue, either a json tree or text that is already serialised, and goes out through
// Reply. Copies of a Reply share one state, so the first answer wins and a call that is dropped
// still gets one.
CommandValue CommandValue::from_text(std::string json_text) {
    return CommandValue(Text{std::move(json_text)});
}

// Indent -1 gives one line without extra spaces. The `replace` handler puts U+FFFD in place of
// invalid UTF-8, where the default handler would throw.
std::string compact_json(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Text given to from_text is returned without a check or a second serialisation, so whoever
// supplies it must supply valid JSON.
std::string CommandValue::text() const {
    if (const Text* text = std::get_if<Text>(&m_value)) return text->text;
    return compact_json(std::get<json>(m_value));
}

// Stored text is parsed anew on each call. Malformed text does not throw but gives a discarded
// value, which a caller has to test for.
json CommandValue::value() const {
    if (const Text* text = std::get_if<Text>(&m_value)) {
        return json::parse(text->text, nullptr, /*allow_exceptions=*/false);
    }
    return std::get<json>(m_value);
}

// Shared by all copies of one Reply. `answered` is atomic so that copies used on different threads
// still agree on a single first answer.
struct Reply::State {
    Sink sink;
    std::atomic<bool> answered{false};
    // A call whose every reply copy is gone without an answer still answers, so the page's
    // promise never stays open for ever.
    ~State() {
        // The destructor runs on whichever thread drops the last copy, so the sink may be called
        // there. It must not throw: destructors are noexcept by default, and an exception would
        // end the process.
        if (!answered.exchange(true) && sink) sink(fail("command ended without an answer"));
    }
};

Reply::Reply(Sink sink) : m_state(std::make_shared<State>()) { m_state->sink = std::move(sink); }

void Reply::operator()(CommandResult answer) const {
    // exchange returns the earlier value, so only the first caller sees false and goes on; later
    // answers are dropped silently. A Reply without state does nothing.
    if (m_state == nullptr || m_state->answered.exchange(true)) return;
    m_state->sink(std::move(answer));
}

std::string command_not_found(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view cause) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
           "`: " + std::string(cause);
}

std::string missing_required_key(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string state_not_managed(std::string_view parameter, std::string_view command) {
    return "state not managed for field `" + std::string(parameter) + "` on command `" +
           std::string(command) + "`";
}

// Assignment replaces an entry of the same name, also one added by add_async. Each entry is built
// with one handler slot filled and the other empty, which is what dispatch relies on.
void CommandRegistry::add(std::string name, CommandHandler handler) {
    m_commands[std::move(name)] = Entry{std::move(handler), {}};
}

void CommandRegistry::add_async(std::string name, AsyncCommandHandler handler) {
    m_commands[std::move(name)] = Entry{{}, std::move(handler)};
}

bool CommandRegistry::contains(std::string_view name) const {
    return m_commands.find(std::string(name)) != m_commands.end();
}

std::vector<std::string> CommandRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(m_commands.size());
    for (const auto& [name, entry] : m_commands) out.push_back(name);
    return out;
}

void CommandRegistry::dispatch(CommandCall call, Reply reply) const {
    auto it = m_commands.find(call.name);
    if (it == m_commands.end()) {
        reply(fail(command_not_found(call.name)));
        return;
    }
    const Entry& entry = it->second;
    // A handler that throws must still answer the page and must not take the process down.
    try {
        // An empty `sync` slot means the entry came from add_async.
        if (entry.sync) {
            reply(entry.sync(call));
        } else {
            // The call is moved, since the handler may need it after dispatch returns, but the
            // reply is passed as a copy so the catch blocks can still answer. They cover only
            // exceptions thrown before the handler returns. If it has already answered, their
            // reply is dropped.
            entry.async(std::move(call), reply);
        }
    } catch (const std::exception& error) {
        reply(fail(std::string(error.what())));
    } catch (...) {
        reply(fail("command failed"));
    }
}

// ---- argument decoding ----

namespace {

std::string float_text(double value) {
    // Written as JSON writes it; a whole number keeps its ".0".
    return json(value).dump();
}

}  // namespace

// Describes the found value and the expected kind: 5 where text is wanted gives "invalid type:
// integer `5`, expected a string".
std::string invalid_type(const json& found, std::string_view expected) {
    std::string what;
    switch (found.type()) {
        case json::value_t::null:
            what = "unit value";
            break;
        case json::value_t::boolean:
            what = std::string("boolean `") + (found.get<bool>() ? "true" : "false") + "`";
            break;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            what = "integer `" + found.dump() + "`";
            break;
        case json::value_t::number_float:
            what = "floating point `" + float_text(found.get<double>()) + "`";
            break;
        case json::value_t::string:
            // compact_json adds the quotes and escapes, and keeps invalid UTF-8 in the page's text
            // from throwing while the error is being built.
            what = "string " + compact_json(found);
            break;
        case json::value_t::array:
            what = "sequence";
            break;
        case json::value_t::object:
            what = "map";
            break;
        default:
            what = "value";
            break;
    }
    return "invalid type: " + what + ", expected " + std::string(expected);
}

// A null pointer means the key is absent or the arguments are no object. A key that is present
// with JSON null gives a valid pointer, and callers rely on that difference.
const json* CommandArgs::find(std::string_view key) const {
    if (!m_call.args.is_object()) return nullptr;
    auto it = m_call.args.find(key);
    if (it == m_call.args.end()) return nullptr;
    return &*it;
}

std::string CommandArgs::missing(std::string_view key) const {
    return invalid_args(key, m_call.name, missing_required_key(m_call.name, key));
}

// One scalar argument: `is` tells the JSON kind, `expected` names it in the type error. A missing
// key fails only when required; null is "none" for an optional argument and a type error else.
template <typename T>
Result<std::optional<T>> CommandArgs::scalar(std::string_view key,
                                             bool (json::*is)() const noexcept,
                                             std::string_view expected, Presence presence) const {
    const json* value = find(key);
    if (value == nullptr) {
        if (presence == Presence::Required) return fail(missing(key));
        return std::optional<T>();
    }
    // A required null is not caught here; it fails the kind test below and is reported as "unit
    // value".
    if (value->is_null() && presence == Presence::Optional) return std::optional<T>();
    if (!(value->*is)())
        return fail(invalid_args(key, m_call.name, invalid_type(*value, expected)));
    // The conversion follows the kind test. For numbers that test accepts integers too, so 800 is
    // read as 800.0.
    return std::optional<T>(value->get<T>());
}

namespace {
// Strips the optional from a scalar() result. It must be used only with Presence::Required, where
// success always holds a value; an empty optional would make the second dereference undefined.
template <typename T>
Result<T> required(Result<std::optional<T>> value) {
    if (!value) return fail(value.error());
    return std::move(**value);
}
}  // namespace

Result<std::string> CommandArgs::text(std::string_view key) const {
    return required(scalar<std::string>(key, &json::is_string, "a string", Presence::Required));
}

Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) const {
    return scalar<std::string>(key, &json::is_string, "a string", Presence::Optional);
}

Result<bool> CommandArgs::boolean(std::string_view key) const {
    return required(scalar<bool>(key, &json::is_boolean, "a boolean", Presence::Required));
}

Result<std::optional<bool>> CommandArgs::optional_boolean(std::string_view key) const {
    return scalar<bool>(key, &json::is_boolean, "a boolean", Presence::Optional);
}

Result<double> CommandArgs::number(std::string_view key) const {
    return required(scalar<double>(key, &json::is_number, "f64", Presence::Required));
}

Result<std::optional<double>> CommandArgs::optional_number(std::string_view key) const {
    return scalar<double>(key, &json::is_number, "f64", Presence::Optional);
}

Result<std::optional<std::int64_t>> CommandArgs::optional_integer(std::string_view key) const {
    const json* value = find(key);
    if (value == nullptr || value->is_null()) return std::optional<std::int64_t>();
    // The parser stores non-negative integers as unsigned, so the limit is compared in that type
    // before any conversion could wrap. 9223372036854775807 passes and 9223372036854775808 is
    // refused.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        // Beyond the signed range: a value error, not a type error.
        return fail(invalid_args(key, m_call.name,
                                 "invalid value: integer `" + value->dump() + "`, expected i64"));
    }
    // True for signed and unsigned storage alike. A float is not converted even when whole: 5.0
    // ends in the type error below.
    if (value->is_number_integer()) return std::optional<std::int64_t>(value->get<std::int64_t>());
    return fail(invalid_args(key, m_call.name, invalid_type(*value, "i64")));
}

Result<std::vector<std::string>> CommandArgs::texts(std::string_view key) const {
    const json* value = find(key);
    if (value == nullptr) return fail(missing(key));
    // The list is required, so null is a type error here, unlike in optional_bytes. An empty array
    // is accepted.
    if (!value->is_array())
        return fail(invalid_args(key, m_call.name, invalid_type(*value, "a sequence")));
    std::vector<std::string> out;
    out.reserve(value->size());
    for (const json& item : *value) {
        // One item of another type fails the whole list; the error names the key and the item's
        // type, not its position.
        if (!item.is_string())
            return fail(invalid_args(key, m_call.name, invalid_type(item, "a string")));
        out.push_back(item.get<std::string>());
    }
    return out;
}

Result<std::optional<std::vector<std::uint8_t>>> CommandArgs::optional_bytes(
    std::string_view key) const {
    using Bytes = std::vector<std::uint8_t>;
    const json* value = find(key);
    // Absent and null both mean none, whereas an empty array gives a present but empty vector.
    if (value == nullptr || value->is_null()) return std::optional<Bytes>();
    if (!value->is_array())
        return fail(invalid_args(key, m_call.name, invalid_type(*value, "a sequence")));
    Bytes out;
    out.reserve(value->size());
    for (const json& item : *value) {
        // The two storage forms are tested apart so that a negative number is never read as a huge
        // unsigned one. 255 passes; 256 and -1 fail as value errors, and 1.0 as a type error.
        bool in_range = item.is_number_unsigned()
                            ? item.get<std::uint64_t>() <= 255
                            : item.is_number_integer() && item.get<std::int64_t>() >= 0 &&
                                  item.get<std::int64_t>() <= 255;
        if (in_range) {
            out.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
        } else if (item.is_number_integer()) {
            return fail(invalid_args(key, m_call.name,
                                     "invalid value: integer `" + item.dump() + "`, expected u8"));
        } else {
            return fail(invalid_args(key, m_call.name, invalid_type(item, "u8")));
        }
    }
    return std::optional<Bytes>(std::move(out));
}

}  // namespace orvane
