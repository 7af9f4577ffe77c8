// The 13 tools of the MCP server, each one request to the local API.
#include "mcp_server/tool_calls.h"

#include <optional>

#include "api_client/compact_json.h"
#include "common/unicode_text.h"
#include "records/json_text.h"

namespace orvane {

namespace {

using json = nlohmann::json;

// Turns a tool name and its JSON arguments into an HTTP method, path and optional body, sends
// them, and wraps the answer as a tool result. A call goes through tool_request, which finds the
// name in a constant table and runs its builder. The builder yields either a request or a finished
// error result, and in the second case nothing is sent. call_tool returns the result as a value,
// while append_tool_call_compact takes the same route but writes text into the caller's buffer.
// The calls share no changing state here, so they need no order among themselves.
struct ToolRequest {
    std::string method;
    std::string path;
    std::optional<json> body;
};

using BuildResult = tl::expected<ToolRequest, json>;

// Arguments that are not an object count as having no members, so builders need no check of their
// own. A member holding JSON null still gives a non-null pointer, which update_task relies on. The
// pointer leads into `arguments` and must not outlive it.
const json* member(const json& arguments, const char* key) {
    if (!arguments.is_object()) return nullptr;
    auto found = arguments.find(key);
    return found == arguments.end() ? nullptr : &*found;
}

// The trimmed text of a member that is a text and not blank.
std::optional<std::string> optional_text(const json& arguments, const char* key) {
    const json* value = member(arguments, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    // The view points into the string held by `arguments`; the return below makes the copy that
    // the caller owns.
    const std::string_view trimmed = trim_unicode_space(value->get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

json invalid_params(const std::string& message) {
    return tool_error_result("INVALID_PARAMS", message);
}

// Filters that are missing, blank or not texts are left out without an error. For example
// {"status":"pending","query":"milk"} becomes "/api/v1/tasks?status=pending&q=milk".
BuildResult list_tasks(const json& arguments) {
    std::string query;
    // Left is the argument's key, right the name in the query string; they differ for "query",
    // which is sent as "q". The rows also fix the order of the parameters.
    const std::pair<const char*, const char*> parts[] = {
        {"date", "date"}, {"status", "status"}, {"priority", "priority"}, {"query", "q"}};
    for (const auto& [key, name] : parts) {
        auto value = optional_text(arguments, key);
        if (!value) continue;
        query += (query.empty() ? "" : "&") + std::string(name) + "=" + percent_encode(*value);
    }
    const json* deleted = member(arguments, "includeDeleted");
    // Just the boolean true adds the flag; false, null or the text "true" leaves the query as it
    // is.
    if (deleted && deleted->is_boolean() && deleted->get<bool>()) {
        query += (query.empty() ? "" : "&") + std::string("include_deleted=true");
    }
    return ToolRequest{"GET", query.empty() ? "/api/v1/tasks" : "/api/v1/tasks?" + query,
                       std::nullopt};
}

BuildResult get_daily_summary(const json& arguments) {
    auto date = optional_text(arguments, "date");
    return ToolRequest{"GET",
                       date ? "/api/v1/summary?date=" + percent_encode(*date) : "/api/v1/summary",
                       std::nullopt};
}

// The title is checked but not replaced: the whole arguments object goes out as the body, with the
// title untrimmed and other members unchecked.
BuildResult create_task(const json& arguments) {
    auto title = required_string_param(arguments, "title");
    if (!title) return tl::unexpected(title.error());
    return ToolRequest{"POST", "/api/v1/tasks", arguments};
}

// The batch is refused as a whole at its first bad entry, before a request exists. With titles "A"
// and " " the answer names tasks[1]. An entry that is not an object gets the same message, since
// optional_text finds no title in it.
BuildResult batch_create_tasks(const json& arguments) {
    const json* tasks = member(arguments, "tasks");
    if (tasks == nullptr || !tasks->is_array()) {
        return tl::unexpected(invalid_params("Missing required array parameter: tasks"));
    }
    if (tasks->empty()) return tl::unexpected(invalid_params("tasks array cannot be empty"));
    for (std::size_t i = 0; i < tasks->size(); ++i) {
        if (!optional_text((*tasks)[i], "title")) {
            return tl::unexpected(invalid_params("tasks[" + std::to_string(i) +
                                                 "].title must be a non-empty string"));
        }
    }
    return ToolRequest{"POST", "/api/v1/tasks/batch", arguments};
}

// The tools whose path carries one identifier.
BuildResult with_id(const json& arguments, const char* key, const std::string& method,
                    const std::string& prefix, const std::string& suffix,
                    std::optional<json> body = std::nullopt) {
    auto id = required_string_param(arguments, key);
    if (!id) return tl::unexpected(id.error());
    return ToolRequest{method, prefix + percent_encode(*id) + suffix, std::move(body)};
}

// Copies the listed fields into the body and leaves other members behind; the id goes into the
// path. An explicit null is copied, so it stays distinct from an absent field:
// {"id":"7","notes":null} gives PATCH /api/v1/tasks/7 with {"notes":null}.
BuildResult update_task(const json& arguments) {
    // Starts as an empty object because a default json value is null, which would be the body when
    // no field is given.
    json body = json::object();
    for (const char* key :
         {"title", "priority", "estimatedMin", "startAt", "dueAt", "notes", "scheduledDate"}) {
        if (const json* value = member(arguments, key)) body[key] = *value;
    }
    return with_id(arguments, "id", "PATCH", "/api/v1/tasks/", "", body);
}

BuildResult complete_task(const json& arguments) {
    auto id = required_string_param(arguments, "id");
    if (!id) return tl::unexpected(id.error());
    const json* completed = member(arguments, "completed");
    // An absent member means true further down, but a present null is refused here along with
    // other non-booleans.
    if (completed && !completed->is_boolean()) {
        return tl::unexpected(invalid_params("Parameter 'completed' must be a boolean"));
    }
    return ToolRequest{"POST", "/api/v1/tasks/" + percent_encode(*id) + "/complete",
                       json{{"completed", completed ? completed->get<bool>() : true}}};
}

// defer_task and add_subtask: a task id for the path, then one text for the body, both
// required and trimmed.
BuildResult task_id_and_text(const json& arguments, const char* id_key, const char* text_key,
                             const std::string& suffix) {
    auto id = required_string_param(arguments, id_key);
    if (!id) return tl::unexpected(id.error());
    // `text_key` names both the argument read and the body's single member. add_subtask with
    // taskId "7" and title " Milk " posts {"title":"Milk"} to /api/v1/tasks/7/subtasks. When both
    // arguments are missing, the id is the one reported.
    auto text = required_string_param(arguments, text_key);
    if (!text) return tl::unexpected(text.error());
    return ToolRequest{"POST", "/api/v1/tasks/" + percent_encode(*id) + suffix,
                       json{{text_key, *text}}};
}

// Without a usable taskId the request goes to the focus path instead of failing. Either way the
// arguments are the body unchanged, taskId included.
BuildResult notify_task(const json& arguments) {
    auto task_id = optional_text(arguments, "taskId");
    return ToolRequest{
        "POST",
        task_id ? "/api/v1/tasks/" + percent_encode(*task_id) + "/notify" : "/api/v1/focus/notify",
        arguments};
}

// `build` is a plain function pointer, so the lambdas in the table must not capture anything.
struct Tool {
    const char* name;
    BuildResult (*build)(const json& arguments);
};

// The names must match those in the tool catalogue by hand. A tool listed there without a row here
// would answer UNKNOWN_TOOL.
const Tool kTools[] = {
    {"list_tasks", list_tasks},
    {"get_daily_summary", get_daily_summary},
    {"create_task", create_task},
    {"batch_create_tasks", batch_create_tasks},
    {"update_task", update_task},
    {"complete_task", complete_task},
    {"soft_delete_task",
     [](const json& a) { return with_id(a, "id", "POST", "/api/v1/tasks/", "/delete"); }},
    {"restore_task",
     [](const json& a) { return with_id(a, "id", "POST", "/api/v1/tasks/", "/restore"); }},
    {"defer_task", [](const json& a) { return task_id_and_text(a, "id", "mode", "/defer"); }},
    {"add_subtask",
     [](const json& a) { return task_id_and_text(a, "taskId", "title", "/subtasks"); }},
    {"toggle_subtask",
     [](const json& a) { return with_id(a, "subtaskId", "POST", "/api/v1/subtasks/", "/toggle"); }},
    {"delete_subtask",
     [](const json& a) { return with_id(a, "subtaskId", "DELETE", "/api/v1/subtasks/", ""); }},
    {"notify_task", notify_task},
};

}  // namespace

json tool_error_result(const std::string& code, const std::string& message) {
    return {{"content", json::array({{{"text", "[" + code + "] " + message}, {"type", "text"}}})},
            {"isError", true}};
}

json tool_result_from_api(const ClientResult<json>& result) {
    if (!result) return tool_error_result(result.error().code, result.error().message);
    return {{"content", json::array({{{"text", write_json_pretty(*result)}, {"type", "text"}}})},
            {"isError", false}};
}

tl::expected<std::string, json> required_string_param(const json& arguments,
                                                      const std::string& key) {
    if (auto text = optional_text(arguments, key.c_str())) return *text;
    // Missing, blank and non-text values share this one message.
    return tl::unexpected(invalid_params("Missing required string parameter: " + key));
}

namespace {

// The request of a tool call, or the result that ends it without one.
BuildResult tool_request(const std::string& name, const json& arguments) {
    for (const Tool& tool : kTools) {
        if (name == tool.name) return tool.build(arguments);
    }
    return tl::unexpected(tool_error_result("UNKNOWN_TOOL", "Unknown tool: " + name));
}

}  // namespace

json call_tool(const std::string& name, const json& arguments,
               const std::filesystem::path& data_dir) {
    auto request = tool_request(name, arguments);
    if (!request) return request.error();
    return tool_result_from_api(
        api_request(data_dir, request->method, request->path, request->body));
}

namespace {

void append_compact(ByteBuffer& out, const json& value) {
    std::string text;
    append_json_compact(text, value);
    out.append(text);
}

}  // namespace

void append_tool_call_compact(ByteBuffer& out, const std::string& name, const json& arguments,
                              const std::filesystem::path& data_dir) {
    auto request = tool_request(name, arguments);
    // The error result was already built by the builder or the lookup, so it is only written out.
    if (!request) return append_compact(out, request.error());
    auto data = api_request_data(data_dir, request->method, request->path, request->body);
    if (!data) return append_compact(out, tool_result_from_api(tl::unexpected(data.error())));
    if (const auto compact = data->compact()) {
        // {"content":[{"text":<the data as indented JSON>,"type":"text"}],"isError":false}
        const std::size_t before = out.size();
        // The wrapper is laid by hand in the key order that json objects print in, content before
        // isError and text before type, so that this path and the one below agree.
        out.append("{\"content\":[{\"text\":");
        if (append_pretty_if_compact(out, *compact, PrettyFor::literal)) {
            out.append(",\"type\":\"text\"}],\"isError\":false}");
            return;
        }
        // Cuts the buffer back to its length before the wrapper, dropping the half-written result
        // but keeping what the caller had put there. Without this the result below would follow a
        // broken fragment.
        out.truncate(before);
    }
    // The general path: builds the value, indents it into a text and writes the wrapped result.
    append_compact(out, tool_result_from_api(data->value()));
}

}  // namespace orvane
