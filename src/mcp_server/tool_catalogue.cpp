// The MCP tool catalogue. Objects print with their keys in byte order; lists keep their order.
#include "mcp_server/tool_catalogue.h"

namespace orvane {

namespace {

using json = nlohmann::json;

// Builds the fixed list of tool descriptions as JSON, with a schema for the arguments of each
// tool. Small helpers return schema fragments, tool() wraps them into one entry, and
// build_catalogue lays the entries out in order. tool_definitions runs that once and then hands
// out the same object. The schemas only describe: the request builders in tool_calls.cpp do not
// read them and make their own, fewer checks. A change to a name or argument therefore has to be
// made in both places.
json type_only(const char* type) { return {{"type", type}}; }

json described(const char* type, const char* description) {
    return {{"type", type}, {"description", description}};
}

// `values` is expected to be an array. A braced list of plain texts becomes one, because json
// makes an object only when each element is a pair that starts with a text.
json with_enum(const char* type, json values) {
    return {{"type", type}, {"enum", std::move(values)}};
}

json priority_schema() { return with_enum("string", {"P0", "P1", "P2", "P3"}); }

// Describes the subtasks of create_task and of each batch entry, which are plain texts and not
// objects.
json string_list_schema() { return {{"type", "array"}, {"items", type_only("string")}}; }

// Gives "type":["integer","null"] for "integer". It serves the update_task fields that null
// clears, and that builder passes such a null on instead of dropping it.
json nullable(const char* type) { return {{"type", json::array({type, "null"})}}; }

// `required` lists the arguments that a caller must give. Left out, it defaults to JSON null,
// which stands for no list at all.
json tool(const char* name, const char* description, json properties, json required = nullptr) {
    json schema = {{"type", "object"}, {"properties", std::move(properties)}};
    // Tools with only optional arguments, such as list_tasks and notify_task, get no "required"
    // member, rather than one holding null.
    if (!required.is_null()) schema["required"] = std::move(required);
    return {{"name", name}, {"description", description}, {"inputSchema", std::move(schema)}};
}

// Shared by soft_delete_task and restore_task, whose single argument is the task's id.
json id_only() { return {{"id", type_only("string")}}; }

json build_catalogue() {
    // The schema of one entry in the batch's tasks array. Its own "required" makes the title
    // compulsory in each entry, apart from the outer list that makes the array itself compulsory.
    // batch_create_tasks checks both of these again before it sends anything.
    const json batch_task = {{"type", "object"},
                             {"required", {"title"}},
                             {"properties",
                              {{"title", type_only("string")},
                               {"priority", priority_schema()},
                               {"estimatedMin", type_only("integer")},
                               {"startAt", type_only("string")},
                               {"dueAt", type_only("string")},
                               {"notes", type_only("string")},
                               {"scheduledDate", type_only("string")},
                               {"subtasks", string_list_schema()}}}};
    // Made ahead of the list because with_enum has no place for a default, which is added to the
    // finished object on the next line.
    json notify_state = with_enum("string", {"focusing", "waiting", "needs_attention"});
    // The default informs the client only: notify_task forwards the arguments as they came and
    // does not fill in a missing state.
    notify_state["default"] = "needs_attention";

    // The order of the entries is the order that tool_definitions promises. Enum values such as
    // status, priority and mode are not compared with these lists when a request is built; they
    // are passed on to the API. The names of required arguments must agree with the keys the
    // builders look up, for example "taskId" for add_subtask but "id" for defer_task.
    return json::array({
        tool("list_tasks",
             "List Orvane tasks filtered by optional scheduled date, status, priority, search "
             "query, or "
             "soft-deleted flag.",
             {{"date", described("string", "Scheduled date YYYY-MM-DD")},
              {"status", with_enum("string", {"pending", "completed", "abandoned"})},
              {"priority", priority_schema()},
              {"query", described("string", "Case-insensitive substring match against task title")},
              {"includeDeleted", described("boolean", "Include soft-deleted tasks")}}),
        tool("get_daily_summary",
             "Get Orvane daily task counts, capacity utilization, rollover count, and overdue "
             "count.",
             {{"date", described("string", "Logical date YYYY-MM-DD (defaults to today)")}}),
        tool("create_task",
             "Create a new Orvane task with optional priority, estimate, schedule, time window, "
             "and subtasks.",
             {{"title", type_only("string")},
              {"priority", priority_schema()},
              {"estimatedMin", type_only("integer")},
              {"startAt", described("string", "ISO-8601 RFC3339 timestamp")},
              {"dueAt", described("string", "ISO-8601 RFC3339 timestamp")},
              {"notes", described("string", "Optional URL, error snippet, or task notes")},
              {"scheduledDate", described("string", "YYYY-MM-DD (defaults to logical today)")},
              {"subtasks", string_list_schema()}},
             {"title"}),
        tool("batch_create_tasks",
             "Batch create multiple Orvane tasks (each optionally with subtasks) in one call.",
             {{"tasks", {{"type", "array"}, {"items", batch_task}}}}, {"tasks"}),
        tool("update_task",
             "Update task fields. Pass null for estimatedMin, startAt, dueAt, or notes to clear "
             "them.",
             {{"id", type_only("string")},
              {"title", type_only("string")},
              {"priority", priority_schema()},
              {"estimatedMin", nullable("integer")},
              {"startAt", nullable("string")},
              {"dueAt", nullable("string")},
              {"notes", nullable("string")},
              {"scheduledDate", type_only("string")}},
             {"id"}),
        tool("complete_task",
             "Idempotently mark a task completed (default) or reopen it to pending.",
             {{"id", type_only("string")}, {"completed", {{"type", "boolean"}, {"default", true}}}},
             {"id"}),
        tool("soft_delete_task", "Soft-delete a task (can be restored later).", id_only(), {"id"}),
        tool("restore_task", "Restore a soft-deleted task.", id_only(), {"id"}),
        tool("defer_task", "Defer a task to today, tomorrow, or +1h / plus_1h.",
             {{"id", type_only("string")},
              {"mode", with_enum("string", {"today", "tomorrow", "plus_1h", "+1h"})}},
             {"id", "mode"}),
        tool("add_subtask", "Add a subtask to an existing task.",
             {{"taskId", type_only("string")}, {"title", type_only("string")}},
             {"taskId", "title"}),
        tool("toggle_subtask", "Toggle a subtask's completion state.",
             {{"subtaskId", type_only("string")}}, {"subtaskId"}),
        tool("delete_subtask", "Delete a subtask permanently.",
             {{"subtaskId", type_only("string")}}, {"subtaskId"}),
        tool("notify_task",
             "Update a parallel focus slot state (focusing, waiting, needs_attention), optionally "
             "trigger a capsule "
             "pulse, and attach source app/window metadata for one-click jump back.",
             {{"taskId",
               described(
                   "string",
                   "Optional target task ID (defaults to active focused task or title match)")},
              {"title", described("string", "Optional partial title match when taskId is omitted")},
              {"state", notify_state},
              {"message",
               described("string", "Short status or attention prompt shown on the Focus Capsule")},
              {"autoFocus", {{"type", "boolean"}, {"default", true}}},
              {"sourceApp", type_only("string")},
              {"sourceBundleId", type_only("string")},
              {"sourceWindowTitle", type_only("string")},
              {"sourcePid", type_only("integer")},
              {"sourceCwd", type_only("string")}}),
    });
}

}  // namespace

const nlohmann::json& tool_definitions() {
    // A local static is initialised on the first call, and the language makes that safe when
    // several threads arrive together. The returned reference stays valid until the statics are
    // destroyed at exit, so callers may keep it without copying.
    static const json catalogue = build_catalogue();
    return catalogue;
}

}  // namespace orvane
