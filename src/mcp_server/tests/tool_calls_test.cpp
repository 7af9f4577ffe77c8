// The tools against a fake local API: the request each call sends, the local refusals that
// send nothing, the result texts, and the catalogue's printed form.
#include "mcp_server/tool_calls.h"

#include <gtest/gtest.h>

#include "api_client/tests/fake_api_server.h"
#include "mcp_server/mcp_server.h"
#include "mcp_server/tool_catalogue.h"
#include "records/json_text.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using nlohmann::json;
using testing::FakeApiServer;
using testing::TempDir;

// Runs the tools against a fake HTTP server and compares what goes out and what comes back. The
// fixture publishes the server in a temporary data folder, where call_tool finds it; a test queues
// answers with server.reply, makes its calls and then looks at the recorded requests or the
// result. One test also sends the same call through handle_mcp_line, to hold the text-building
// path to the value-building one. The catalogue tests at the end need no server and compare the
// printed schemas.
struct ToolCase {
    std::string name;
    // JSON text, parsed by call before use, so that a case can also pass null or an array where an
    // object is expected.
    std::string arguments;
    std::string line;
    // Empty when the request must carry no body; "{}" is a body that must really be sent.
    std::string body;
};

// Each test gets a new folder and a new server, so recorded requests and queued answers never pass
// from one test to the next.
class ToolCallTest : public ::testing::Test {
  protected:
    // Without the discovery file each call would answer APP_NOT_RUNNING and send nothing, even
    // with the server up.
    void SetUp() override { server.write_discovery(dir.path()); }
    // Goes straight to call_tool, past the JSON-RPC layer. The parse result is dereferenced
    // unchecked, so the arguments must be valid JSON.
    json call(const std::string& name, const std::string& arguments) {
        return call_tool(name, *parse_json_text(arguments), dir.path());
    }
    TempDir dir;
    FakeApiServer server;
};

// The listing filters are lenient: a value of the wrong type or a blank one is dropped, not
// refused, so includeDeleted "true", status 3 and a query of two spaces all vanish from the
// address. What remains is trimmed and percent-encoded, " a b " becoming a%20b, and follows a
// fixed order whatever the order of the arguments.
TEST_F(ToolCallTest, EachToolSendsItsOneRequest) {
    // Ids move into the path trimmed and encoded: "a/b" becomes a%2Fb and so stays one path
    // segment. update_task leaves the id and recurrence out of its body but keeps a null, which
    // clears a field, and passes a wrongly typed estimatedMin on for the server to judge.
    // create_task sends its arguments as given, title " x " with its spaces, whereas add_subtask
    // and defer_task send trimmed text.
    const ToolCase cases[] = {
        {"list_tasks", "{}", "GET /api/v1/tasks", ""},
        {"list_tasks", "null", "GET /api/v1/tasks", ""},
        {"list_tasks", R"({"includeDeleted":true,"query":" a b ","status":"pending"})",
         "GET /api/v1/tasks?status=pending&q=a%20b&include_deleted=true", ""},
        {"list_tasks",
         R"({"priority":"P1","date":"2025-03-01","includeDeleted":"true","status":3,"query":"  "})",
         "GET /api/v1/tasks?date=2025-03-01&priority=P1", ""},
        {"get_daily_summary", R"({"date":" "})", "GET /api/v1/summary", ""},
        {"get_daily_summary", R"({"date":" 2025-03-01 "})", "GET /api/v1/summary?date=2025-03-01",
         ""},
        {"create_task", R"({"title":" x ","recurrence":"daily","estimatedMin":5})",
         "POST /api/v1/tasks", R"({"estimatedMin":5,"recurrence":"daily","title":" x "})"},
        {"batch_create_tasks", R"({"tasks":[{"title":"a"},{"title":"b","x":1}],"extra":true})",
         "POST /api/v1/tasks/batch",
         R"({"extra":true,"tasks":[{"title":"a"},{"title":"b","x":1}]})"},
        {"update_task", R"({"id":" abc "})", "PATCH /api/v1/tasks/abc", "{}"},
        {"update_task", R"({"id":"a/b","notes":null,"recurrence":"daily","estimatedMin":"x"})",
         "PATCH /api/v1/tasks/a%2Fb", R"({"estimatedMin":"x","notes":null})"},
        {"complete_task", R"({"id":"a"})", "POST /api/v1/tasks/a/complete",
         R"({"completed":true})"},
        {"complete_task", R"({"id":"a","completed":false})", "POST /api/v1/tasks/a/complete",
         R"({"completed":false})"},
        {"soft_delete_task", R"({"id":"a b"})", "POST /api/v1/tasks/a%20b/delete", ""},
        {"restore_task", R"({"id":"a"})", "POST /api/v1/tasks/a/restore", ""},
        {"defer_task", R"({"id":"a","mode":" Tomorrow "})", "POST /api/v1/tasks/a/defer",
         R"({"mode":"Tomorrow"})"},
        {"add_subtask", R"({"taskId":"t","title":" milk "})", "POST /api/v1/tasks/t/subtasks",
         R"({"title":"milk"})"},
        {"toggle_subtask", R"({"subtaskId":"s"})", "POST /api/v1/subtasks/s/toggle", ""},
        {"delete_subtask", R"({"subtaskId":"s"})", "DELETE /api/v1/subtasks/s", ""},
        {"notify_task", R"({"taskId":" t ","state":"waiting"})", "POST /api/v1/tasks/t/notify",
         R"({"state":"waiting","taskId":" t "})"},
        {"notify_task", R"({"taskId":"  "})", "POST /api/v1/focus/notify", R"({"taskId":"  "})"},
        {"notify_task", "{}", "POST /api/v1/focus/notify", "{}"},
    };
    // The notify_task cases show the choice of address: a taskId with text in it goes to that
    // task, trimmed in the path but unchanged in the body, while a blank or missing one goes to
    // the focus address.
    for (const ToolCase& c : cases) {
        const json result = call(c.name, c.arguments);
        // No answer is queued in this test, so the fake server's own default answer has to count
        // as a success.
        EXPECT_EQ(result["isError"], false) << c.name << " " << c.arguments;
        const auto seen = testing::parse_request(server.last_request());
        EXPECT_EQ(seen.line, c.line) << c.name << " " << c.arguments;
        EXPECT_EQ(seen.body, c.body) << c.name << " " << c.arguments;
    }
    // Exactly one request for each call: a retry or an extra lookup would raise this count even if
    // the last request still matched.
    EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST_F(ToolCallTest, LocalChecksRefuseWithoutARequest) {
    const std::pair<std::string, std::string> missing_id = {
        "[INVALID_PARAMS] Missing required string parameter: id", ""};
    // A required string counts as missing when it is absent, null, of another type or blank, and
    // U+3000 is blank too, so trimming goes beyond ASCII. The first gap is the one reported:
    // defer_task with {} names id, not mode. completed may be left out, but null or "false" is
    // refused. Batch items count from 0, so a blank second title is tasks[1]. Tool names are
    // neither trimmed nor case-folded, which is why the last text has two spaces before the name.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"update_task", R"({"id":""})", missing_id.first},
        {"update_task", R"({"id":"  "})", missing_id.first},
        {"soft_delete_task", R"({"id":null})", missing_id.first},
        {"restore_task", R"({"id":5})", missing_id.first},
        {"create_task", "[]", "[INVALID_PARAMS] Missing required string parameter: title"},
        {"create_task", R"({"title":" \u3000"})",
         "[INVALID_PARAMS] Missing required string parameter: title"},
        {"defer_task", "{}", missing_id.first},
        {"defer_task", R"({"id":"a"})", "[INVALID_PARAMS] Missing required string parameter: mode"},
        {"add_subtask", R"({"title":"x"})",
         "[INVALID_PARAMS] Missing required string parameter: taskId"},
        {"add_subtask", R"({"taskId":"t"})",
         "[INVALID_PARAMS] Missing required string parameter: title"},
        {"toggle_subtask", "{}", "[INVALID_PARAMS] Missing required string parameter: subtaskId"},
        {"delete_subtask", "{}", "[INVALID_PARAMS] Missing required string parameter: subtaskId"},
        {"complete_task", R"({"id":"a","completed":"false"})",
         "[INVALID_PARAMS] Parameter 'completed' must be a boolean"},
        {"complete_task", R"({"id":"a","completed":null})",
         "[INVALID_PARAMS] Parameter 'completed' must be a boolean"},
        {"batch_create_tasks", "{}", "[INVALID_PARAMS] Missing required array parameter: tasks"},
        {"batch_create_tasks", R"({"tasks":{}})",
         "[INVALID_PARAMS] Missing required array parameter: tasks"},
        {"batch_create_tasks", R"({"tasks":[]})", "[INVALID_PARAMS] tasks array cannot be empty"},
        {"batch_create_tasks", R"({"tasks":[{"title":"a"},{"title":"  "}]})",
         "[INVALID_PARAMS] tasks[1].title must be a non-empty string"},
        {"batch_create_tasks", R"({"tasks":["a","b"]})",
         "[INVALID_PARAMS] tasks[0].title must be a non-empty string"},
        {"List_tasks", "{}", "[UNKNOWN_TOOL] Unknown tool: List_tasks"},
        {" list_tasks", "{}", "[UNKNOWN_TOOL] Unknown tool:  list_tasks"},
    };
    for (const auto& [name, arguments, text] : cases) {
        const json result = call(name, arguments);
        // The whole result is compared, so a refusal must hold exactly one text block and the
        // error flag, with no further members.
        EXPECT_EQ(result, (json{{"content", json::array({{{"text", text}, {"type", "text"}}})},
                                {"isError", true}}))
            << name << " " << arguments;
    }
    // The server is up and published all this time, so an empty list proves that the checks come
    // before any request.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ToolCallTest, AnswersBecomeIndentedTextOrErrorResults) {
    // The answer's data becomes JSON text inside a JSON string: members sorted, two spaces of
    // indent, an empty array kept on one line and Chinese characters left unescaped. The \n and \"
    // in the expected line are the outer string's escapes.
    server.reply(
        testing::ok_answer({{"title", "写报告"}, {"id", "a"}, {"subtasks", json::array()}}));
    EXPECT_EQ(
        write_json_compact(call("list_tasks", "{}")),
        R"({"content":[{"text":"{\n  \"id\": \"a\",\n  \"subtasks\": [],\n  \"title\": \"写报告\"\n}","type":"text"}],"isError":false})");
    server.reply(testing::ok_answer(json::array()));
    EXPECT_EQ(call("list_tasks", "{}")["content"][0]["text"], "[]");
    // A plain string keeps its quotes, since the result is always the JSON form of the data and
    // not its bare text.
    server.reply(testing::ok_answer("text"));
    EXPECT_EQ(call("list_tasks", "{}")["content"][0]["text"], "\"text\"");
    // The code in brackets is the client's HTTP_ERROR and not the server's NOT_FOUND; only the
    // message is taken from the answer.
    server.reply(testing::error_answer(404, "NOT_FOUND", "task not found (x): no row"));
    EXPECT_EQ(call("restore_task", R"({"id":"x"})")["content"][0]["text"],
              "[HTTP_ERROR] task not found (x): no row");
    // The server still runs; only its discovery file is gone. The next call must notice, so the
    // file may not be remembered from earlier calls.
    std::filesystem::remove(dir.path() / "api.json");
    const json not_running = call("list_tasks", "{}");
    EXPECT_EQ(not_running["isError"], true);
    EXPECT_EQ(not_running["content"][0]["text"],
              "[APP_NOT_RUNNING] " + std::string(kAppNotRunningMessage));
}

// The reply line lays a compact answer's data into the result's text without building a value;
// it is the same line as the one written from the tool result value, for any answer.
TEST_F(ToolCallTest, ResultTextFromTheCompactAnswerIsTheResultValueWritten) {
    // Each answer strains the shortcut in its own way: escapes and a control character that need
    // escaping a second time, 18446744073709551615 (the largest unsigned 64-bit number, which a
    // double cannot hold), -0.0, empty containers, null data, spaces between tokens, members out
    // of order ("b" before "a"), a body without the data envelope, a body cut short and an error
    // status.
    const std::string answers[] = {
        testing::ok_answer(json::parse(R"([{"id":"a","subtasks":[],"title":"写 \"it\"\n\u0001"},
            {"actualSec":18446744073709551615,"x":[1.5,-0.0,null,true,{}]}])")),
        testing::ok_answer(json::array()),
        testing::ok_answer(nullptr),
        testing::http_answer(200, R"({"data" : [1, 2], "ok" : true})"),
        testing::http_answer(200, R"({"data":[{"b":1,"a":2}],"ok":true})"),
        testing::http_answer(200, "[3]"),
        testing::http_answer(200, "{\"data\":[\"cut\""),
        testing::error_answer(404, "NOT_FOUND", "task not found (x): no row"),
    };
    for (const std::string& answer : answers) {
        // Queued twice because two requests follow, one from handle_mcp_line and one from call,
        // and both must see the same answer.
        server.reply(answer);
        server.reply(answer);
        const std::string line = *handle_mcp_line(
            R"({"id":7,"method":"tools/call","params":{"name":"list_tasks"}})", dir.path());
        // The envelope is written by hand around the result of call_tool, so the two sides share
        // no code for laying out the reply.
        EXPECT_EQ(line, R"({"id":7,"jsonrpc":"2.0","result":)" +
                            write_json_compact(call("list_tasks", "{}")) + "}")
            << answer;
    }
}

TEST(ToolCatalogue, PrintsThirteenToolsWithTheirSchemas) {
    const json& tools = tool_definitions();
    std::vector<std::string> names;
    for (const json& tool : tools) names.push_back(tool["name"]);
    // The order matters beyond this check: the indexes used below are positions in this list,
    // counted from 0, so a tool put in the middle shifts all those after it.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "list_tasks", "get_daily_summary", "create_task", "batch_create_tasks",
                  "update_task", "complete_task", "soft_delete_task", "restore_task", "defer_task",
                  "add_subtask", "toggle_subtask", "delete_subtask", "notify_task"}));
    for (const json& tool : tools) {
        const std::string name = tool["name"];
        // These three can be called with no arguments at all. Their schema must lack the required
        // member altogether, not carry an empty list.
        const bool optional_only =
            name == "list_tasks" || name == "get_daily_summary" || name == "notify_task";
        EXPECT_EQ(tool["inputSchema"].contains("required"), !optional_only) << name;
        // The three are description, inputSchema and name; a new member has to be allowed for
        // here.
        EXPECT_EQ(tool.size(), 3u);
    }
    // Object members print sorted, which makes whole-text comparison stable; arrays such as enum
    // and required keep the catalogue's own order.
    const auto printed = [&](std::size_t index) { return write_json_compact(tools[index]); };
    // Descriptions are compared word for word here and below, so rewording one in the catalogue
    // means changing it in this test too.
    EXPECT_EQ(
        printed(0),
        R"({"description":"List Orvane tasks filtered by optional scheduled date, status, priority, search query, or soft-deleted flag.",)"
        R"("inputSchema":{"properties":{"date":{"description":"Scheduled date YYYY-MM-DD","type":"string"},)"
        R"("includeDeleted":{"description":"Include soft-deleted tasks","type":"boolean"},)"
        R"("priority":{"enum":["P0","P1","P2","P3"],"type":"string"},)"
        R"("query":{"description":"Case-insensitive substring match against task title","type":"string"},)"
        R"("status":{"enum":["pending","completed","abandoned"],"type":"string"}},"type":"object"},"name":"list_tasks"})");
    // Only title is required of each item, which matches the local check that refuses
    // tasks[1].title when it is blank. Subtasks are plain strings, not objects.
    EXPECT_EQ(
        printed(3),
        R"({"description":"Batch create multiple Orvane tasks (each optionally with subtasks) in one call.",)"
        R"("inputSchema":{"properties":{"tasks":{"items":{"properties":{"dueAt":{"type":"string"},)"
        R"("estimatedMin":{"type":"integer"},"notes":{"type":"string"},"priority":{"enum":["P0","P1","P2","P3"],"type":"string"},)"
        R"("scheduledDate":{"type":"string"},"startAt":{"type":"string"},"subtasks":{"items":{"type":"string"},"type":"array"},)"
        R"("title":{"type":"string"}},"required":["title"],"type":"object"},"type":"array"}},"required":["tasks"],"type":"object"},)"
        R"("name":"batch_create_tasks"})");
    // The four fields that can be cleared list "null" as a second type; title, priority and
    // scheduledDate do not. This is the schema side of the update case above that sends
    // "notes":null.
    EXPECT_EQ(
        printed(4),
        R"({"description":"Update task fields. Pass null for estimatedMin, startAt, dueAt, or notes to clear them.",)"
        R"("inputSchema":{"properties":{"dueAt":{"type":["string","null"]},"estimatedMin":{"type":["integer","null"]},)"
        R"("id":{"type":"string"},"notes":{"type":["string","null"]},"priority":{"enum":["P0","P1","P2","P3"],"type":"string"},)"
        R"("scheduledDate":{"type":"string"},"startAt":{"type":["string","null"]},"title":{"type":"string"}},)"
        R"("required":["id"],"type":"object"},"name":"update_task"})");
    // The default of true is what the client fills in: complete_task with only an id sends
    // {"completed":true}. That is why completed is not among the required members.
    EXPECT_EQ(
        printed(5),
        R"({"description":"Idempotently mark a task completed (default) or reopen it to pending.",)"
        R"("inputSchema":{"properties":{"completed":{"default":true,"type":"boolean"},"id":{"type":"string"}},)"
        R"("required":["id"],"type":"object"},"name":"complete_task"})");
    // Both spellings of the one-hour delay are offered. The enum is advice to the caller: the
    // local check wants only a non-blank mode, and "Tomorrow" with a capital is sent on as it is.
    EXPECT_EQ(
        printed(8),
        R"({"description":"Defer a task to today, tomorrow, or +1h / plus_1h.","inputSchema":{"properties":{"id":{"type":"string"},)"
        R"("mode":{"enum":["today","tomorrow","plus_1h","+1h"],"type":"string"}},"required":["id","mode"],"type":"object"},"name":"defer_task"})");
    EXPECT_EQ(
        printed(9),
        R"({"description":"Add a subtask to an existing task.","inputSchema":{"properties":{"taskId":{"type":"string"},)"
        R"("title":{"type":"string"}},"required":["taskId","title"],"type":"object"},"name":"add_subtask"})");
    EXPECT_EQ(
        printed(10),
        R"({"description":"Toggle a subtask's completion state.","inputSchema":{"properties":{"subtaskId":{"type":"string"}},)"
        R"("required":["subtaskId"],"type":"object"},"name":"toggle_subtask"})");
    // The taskId piece uses the raw string delimiter j because its text holds a closing
    // parenthesis followed by a quote, which would end a plain raw string early. With no required
    // list, an empty object is a valid call and goes to the focus address.
    EXPECT_EQ(
        printed(12),
        R"({"description":"Update a parallel focus slot state (focusing, waiting, needs_attention), optionally trigger a capsule pulse, )"
        R"(and attach source app/window metadata for one-click jump back.","inputSchema":{"properties":{)"
        R"("autoFocus":{"default":true,"type":"boolean"},)"
        R"("message":{"description":"Short status or attention prompt shown on the Focus Capsule","type":"string"},)"
        R"("sourceApp":{"type":"string"},"sourceBundleId":{"type":"string"},"sourceCwd":{"type":"string"},)"
        R"("sourcePid":{"type":"integer"},"sourceWindowTitle":{"type":"string"},)"
        R"("state":{"default":"needs_attention","enum":["focusing","waiting","needs_attention"],"type":"string"},)"
        R"j("taskId":{"description":"Optional target task ID (defaults to active focused task or title match)","type":"string"},)j"
        R"("title":{"description":"Optional partial title match when taskId is omitted","type":"string"}},"type":"object"},)"
        R"("name":"notify_task"})");
    // scheduledDate needs the delimiter j for the same reason. The schema does not list
    // recurrence, though create_task passes it on when given.
    EXPECT_EQ(
        printed(2),
        R"({"description":"Create a new Orvane task with optional priority, estimate, schedule, time window, and subtasks.",)"
        R"("inputSchema":{"properties":{"dueAt":{"description":"ISO-8601 RFC3339 timestamp","type":"string"},)"
        R"("estimatedMin":{"type":"integer"},"notes":{"description":"Optional URL, error snippet, or task notes","type":"string"},)"
        R"("priority":{"enum":["P0","P1","P2","P3"],"type":"string"},)"
        R"j("scheduledDate":{"description":"YYYY-MM-DD (defaults to logical today)","type":"string"},)j"
        R"("startAt":{"description":"ISO-8601 RFC3339 timestamp","type":"string"},"subtasks":{"items":{"type":"string"},"type":"array"},)"
        R"("title":{"type":"string"}},"required":["title"],"type":"object"},"name":"create_task"})");
    EXPECT_EQ(
        printed(6),
        R"j({"description":"Soft-delete a task (can be restored later).","inputSchema":{"properties":{"id":{"type":"string"}},)j"
        R"("required":["id"],"type":"object"},"name":"soft_delete_task"})");
    EXPECT_EQ(
        printed(7),
        R"({"description":"Restore a soft-deleted task.","inputSchema":{"properties":{"id":{"type":"string"}},)"
        R"("required":["id"],"type":"object"},"name":"restore_task"})");
    EXPECT_EQ(
        printed(11),
        R"({"description":"Delete a subtask permanently.","inputSchema":{"properties":{"subtaskId":{"type":"string"}},)"
        R"("required":["subtaskId"],"type":"object"},"name":"delete_subtask"})");
    // These look members up by name in the value itself, so they hold whatever the printed order
    // is.
    const json& create = tools[2]["inputSchema"];
    EXPECT_EQ(write_json_compact(create["properties"]["subtasks"]),
              R"({"items":{"type":"string"},"type":"array"})");
    EXPECT_EQ(create["properties"]["scheduledDate"]["description"],
              "YYYY-MM-DD (defaults to logical today)");
    // Tool 1, get_daily_summary, is the one not printed whole above; here its schema alone is
    // compared.
    EXPECT_EQ(
        write_json_compact(tools[1]["inputSchema"]),
        R"j({"properties":{"date":{"description":"Logical date YYYY-MM-DD (defaults to today)","type":"string"}},"type":"object"})j");
}

}  // namespace
}  // namespace orvane
