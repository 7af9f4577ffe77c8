// The command bridge: wire form of calls and answers, and the dispatch with the grant check.
#include "platform/bridge.h"

#include "platform/builtin_operations.h"
#include "platform/desktop.h"

namespace orvane {

// Turns a page's posted JSON string into a CommandCall, routes it and encodes the reply string. A
// message passes through parse_bridge_message, then Bridge::handle, and its result is put in wire
// form by encode_bridge_reply. Built-in names are checked against the grant and run by
// BuiltinOperations; other names go to the CommandRegistry, and only when the page is local.
std::string page_url(std::string_view path) {
    while (path.starts_with('/')) path.remove_prefix(1);
    return std::string(kPageOrigin) + "/" + std::string(path);
}

bool is_page_url(std::string_view url) {
    if (!url.starts_with(kPageOrigin)) return false;
    std::string_view rest = url.substr(kPageOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

Result<CommandCall> parse_bridge_message(std::string_view window_label, std::string_view message) {
    json parsed = json::parse(message, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return fail("invalid bridge message");
    auto cmd = parsed.find("cmd");
    if (cmd == parsed.end() || !cmd->is_string())
        return fail("invalid bridge message: no command name");
    CommandCall call;
    call.window_label = std::string(window_label);
    call.name = cmd->get<std::string>();
    auto args = parsed.find("args");
    if (args != parsed.end() && !args->is_null()) {
        if (!args->is_object()) return fail("invalid bridge message: arguments must be an object");
        call.args = std::move(*args);
    }
    return call;
}

std::string encode_bridge_reply(const Result<CommandValue>& answer) {
    // The error is dumped as a JSON string, which escapes its quotes and line breaks. The value's
    // text below is spliced in as it stands, so it must already be valid JSON.
    if (!answer) return R"({"ok":false,"error":)" + compact_json(json(answer.error())) + "}";
    return R"({"ok":true,"value":)" + answer->text() + "}";
}

std::string window_label_taken(std::string_view label) {
    return "a window with label `" + std::string(label) + "` already exists";
}

Bridge::Bridge(Desktop& desktop, const CommandRegistry& commands)
    : m_commands(commands), m_builtins(std::make_unique<BuiltinOperations>(desktop)) {}

Bridge::~Bridge() = default;

void Bridge::handle(CommandCall call, PageOrigin origin, Reply reply) const {
    if (is_builtin_operation(call.name)) {
        if (!operation_allowed(call.name, call.window_label, origin)) {
            reply(fail(acl_refusal(call.name)));
            return;
        }
        m_builtins->run(call, reply);
        return;
    }
    // Only pages of our own scheme reach the application's commands.
    if (origin != PageOrigin::Local) {
        reply(fail(acl_refusal(call.name)));
        return;
    }
    m_commands.dispatch(std::move(call), std::move(reply));
}

}  // namespace orvane
