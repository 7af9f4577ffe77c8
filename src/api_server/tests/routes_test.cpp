// The routes against a temporary store on a fixed clock (Europe/Berlin): matching, bodies,
// status codes and the store's wording mapped to codes, notify, summary and agents.
#include "api_server/routes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "api_server/tests/raw_client.h"
#include "common/time_format.h"
#include "db/task_ops.h"
#include "records/records.h"

namespace orvane {
namespace {

using nlohmann::json;

// Passes requests straight to route_request, without a socket or a token check, against a
// temporary database and an agent table that read the same fixed clock. call() builds the request,
// and data(), error_of() and code_of() take the answer's envelope apart, so most checks are one
// line. State builds up within a test and starts afresh in the next. With the default rollover
// hour of 4 the clock's 02:00 still belongs to 2025-03-09, which is why many expected dates lie
// one day before the calendar date. Tests move the clock or the rollover hour when they need
// another day.
class Routes : public ::testing::Test {
  protected:
    // 02:00 local time on 2025-03-10.
    Routes()
        : m_clock(std::make_shared<FixedClock>(*parse_instant("2025-03-10T01:00:00+00:00"))),
          m_db(make_db_state(
              Database::open(m_dir.path(),
                             StoreTime{m_clock, named_local_zone("Europe/Berlin").value()})
                  .value())),
          m_squad(m_clock) {}

    // Splits the target at the first '?' and leaves both parts undecoded, so decoding is left to
    // the routes. Without a '?' the search gives npos, and substr then takes the whole target as
    // the path.
    ApiResponse call(std::string method, std::string target, std::string body = {}) {
        ApiRequest request;
        request.method = std::move(method);
        const std::size_t question = target.find('?');
        request.path = target.substr(0, question);
        if (question != std::string::npos) request.query = target.substr(question + 1);
        request.body = std::move(body);
        return route_request(request, *m_db, m_squad, 21741);
    }
    // The envelope, whether the route built it as a value or wrote it as text.
    json body_of(const ApiResponse& response) {
        // An answer written as text has to be parsed first; reading `body` directly is only right
        // for routes that build a value.
        return response.text ? json::parse(*response.text) : response.body;
    }
    // at() throws when the member is missing, so an error answer fails the test here instead of
    // passing on a null.
    json data(const ApiResponse& response) { return body_of(response).at("data"); }
    std::string error_of(const ApiResponse& response) {
        return body_of(response).at("error").at("message").get<std::string>();
    }
    std::string code_of(const ApiResponse& response) {
        return body_of(response).at("error").at("code").get<std::string>();
    }
    // Returns the new task's id. A wrong status is recorded without stopping; an answer with no
    // data then throws in data().
    std::string create(const std::string& body) {
        const ApiResponse created = call("POST", "/api/v1/tasks", body);
        EXPECT_EQ(created.status, 201) << created.body;
        return data(created).value("id", "");
    }
    // Reads and saves under one lock. The guard ends with the helper, so the next call() finds the
    // store free.
    void set_rollover_hour(std::int64_t hour) {
        auto db = m_db->lock();
        Settings settings = (*db)->get_settings().value();
        settings.rollover_hour = hour;
        ASSERT_TRUE((*db)->save_settings(settings));
    }

    // Construction follows this order: the database needs the directory and the clock, and the
    // agent table needs the clock. The directory is also destroyed last, after the database that
    // lives in it.
    testing::TempDir m_dir;
    std::shared_ptr<FixedClock> m_clock;
    DbState m_db;
    AiSquadStore m_squad;
};

TEST_F(Routes, UnknownRoutesNameMethodAndNormalisedPath) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"POST", "/api/v1/tasks/abc"},    {"POST", "/api/v1/tasks/abc/defer/x"},
        {"POST", "/api/v1/tasks//defer"}, {"GET", "/api/v1/tasks/abc"},
        {"PUT", "/api/v1/tasks"},         {"HEAD", "/api/v1/health"},
        {"OPTIONS", "/api/v1/health"},    {"POST", "/api/v1/tasks/abc/explode"},
        {"DELETE", "/api/v1/subtasks/"},  {"POST", "/api/v1/subtasks/s/flip"}};
    // The expected text takes its path from normalise_path itself, so the loop checks the wording;
    // what normalising does is checked by the "/" case below.
    for (const auto& [method, path] : cases) {
        const ApiResponse answer = call(method, path);
        EXPECT_EQ(answer.status, 404) << method << " " << path;
        EXPECT_EQ(error_of(answer),
                  "Route not found: " + method + " " + std::string(normalise_path(path)));
        EXPECT_FALSE(answer.changed);
    }
    // The root path is cut down to nothing, so the message ends right after the space.
    EXPECT_EQ(error_of(call("GET", "/")), "Route not found: GET ");
}

TEST_F(Routes, HealthCarriesTheListeningPortAndSlashesAreCut) {
    // 21741 is the port call() hands to route_request, so the route reports its argument and not a
    // configured value.
    EXPECT_EQ(call("GET", "/api/v1/health").body,
              json::parse(R"({"data":{"port":21741,"status":"ok","version":"0.1.7"},"ok":true})"));
    create(R"({"title":"a"})");
    EXPECT_EQ(data(call("GET", "/api/v1/tasks///")).size(), 1U);
    EXPECT_EQ(call("POST", "/api/v1/tasks/", R"({"title":"b"})").status, 201);
}

TEST_F(Routes, CreationSchedulesOnTheRoutesLogicalToday) {
    // 02:00 with rollover hour 4 still belongs to the day before.
    const ApiResponse created =
        call("POST", "/api/v1/tasks",
             R"({"title":"  Write  ","priority":"p1","estimatedMin":30,"subtasks":["x"," ","y"],)"
             R"("scheduledDate":"   ","recurrence":"daily","status":"completed"})");
    ASSERT_EQ(created.status, 201);
    EXPECT_TRUE(created.changed);
    const json task = data(created);
    // The request's scheduledDate is only spaces, which counts as not given, so the logical day is
    // filled in.
    EXPECT_EQ(task["scheduledDate"], "2025-03-09");
    EXPECT_EQ(task["title"], "Write");
    EXPECT_EQ(task["priority"], "P1");
    // Recurrence and status in the creation body have no effect: the task does not repeat and
    // starts as pending.
    EXPECT_EQ(task["recurrence"], nullptr);
    EXPECT_EQ(task["status"], "pending");
    // Three subtasks were sent, and the blank one is dropped.
    EXPECT_EQ(task["subtasks"].size(), 2U);

    // A given date wins over the logical day and is trimmed first.
    EXPECT_EQ(data(call("POST", "/api/v1/tasks",
                        R"({"title":"p","scheduledDate":" 2025-04-01 "})"))["scheduledDate"],
              "2025-04-01");
    // With rollover hour 0 the logical day is the calendar day, so the same 02:00 now gives the
    // 10th.
    set_rollover_hour(0);
    EXPECT_EQ(data(call("POST", "/api/v1/tasks", R"({"title":"q"})"))["scheduledDate"],
              "2025-03-10");
}

// The routes' day is the store's: four elapsed hours after local midnight. On the morning the
// clocks go forward (Europe/Berlin, 2025-03-30, 02:00 becomes 03:00) that is 05:00 on the wall
// clock, so at 04:30 an agent's task still lands in the day before, where the store books focus.
TEST_F(Routes, OnTheMorningClocksGoForwardTheDayBeginsAtFive) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2025-03-30T02:30:00Z", "2025-03-29"},  // 04:30 CEST
        {"2025-03-30T02:59:59Z", "2025-03-29"},  // 04:59:59 CEST
        {"2025-03-30T03:00:00Z", "2025-03-30"},  // 05:00 CEST
        // The morning they go back the hour 02 comes twice, and the day begins at 03:00.
        {"2025-10-26T01:59:59Z", "2025-10-25"},  // 02:59:59 CET
        {"2025-10-26T02:00:00Z", "2025-10-26"},  // 03:00 CET
    };
    // In UTC, local midnight on 2025-03-30 is 23:00 the evening before, and four hours later is
    // 03:00, the first instant of the new day. In October midnight is 22:00 UTC, so the day begins
    // at 02:00 UTC.
    for (const auto& [instant, day] : cases) {
        m_clock->set(*parse_instant(instant));
        const json task = data(call("POST", "/api/v1/tasks", R"({"title":"agent"})"));
        EXPECT_EQ(task["scheduledDate"], day) << instant;
        EXPECT_EQ(data(call("GET", "/api/v1/summary"))["logicalToday"], day) << instant;
        // Route, summary and store are compared at the same instant; if one of them counted
        // wall-clock hours instead, it would disagree on these mornings.
        EXPECT_EQ((*m_db->lock())->logical_date_of(m_clock->now()), day) << instant;
    }
}

TEST_F(Routes, BodyAndStoreErrorsMapToCodes) {
    struct Case {
        std::string method, path, body;
        int status;
        std::string code, message_start;
    };
    // A real task is needed so that the cases with `id` get past the lookup and fail on their
    // body.
    const std::string id = create(R"({"title":"t"})");
    // The order of checks shows in the defer cases: an unknown mode on a missing task answers 404,
    // so the task is looked up before the mode is judged. A body without `mode` already fails
    // while it is parsed.
    const std::vector<Case> cases = {
        {"POST", "/api/v1/tasks", "", 400, "BAD_REQUEST", "Invalid JSON body: EOF while parsing"},
        {"POST", "/api/v1/tasks", R"({"title":"a"} x)", 400, "BAD_REQUEST",
         "Invalid JSON body: trailing characters"},
        {"POST", "/api/v1/tasks", R"({"title":"a","title":"b"})", 400, "BAD_REQUEST",
         "Invalid JSON body: duplicate field `title`"},
        {"POST", "/api/v1/tasks", R"({"title":"   "})", 400, "BAD_REQUEST", "任务标题不能为空"},
        {"PATCH", "/api/v1/tasks/nope", "{}", 404, "NOT_FOUND", "task not found (nope): "},
        {"PATCH", "/api/v1/tasks/" + id, R"({"title":" "})", 400, "BAD_REQUEST",
         "任务标题不能为空"},
        {"POST", "/api/v1/tasks/" + id + "/defer", R"({"mode":"later"})", 400, "BAD_REQUEST",
         "unknown defer mode: later"},
        {"POST", "/api/v1/tasks/nope/defer", R"({"mode":"later"})", 404, "NOT_FOUND",
         "task not found (nope)"},
        {"POST", "/api/v1/tasks/" + id + "/defer", "{}", 400, "BAD_REQUEST",
         "Invalid JSON body: missing field `mode`"},
        {"POST", "/api/v1/tasks/" + id + "/complete", R"({"completed":"yes"})", 400, "BAD_REQUEST",
         "Invalid JSON body: invalid type"},
        {"POST", "/api/v1/tasks/nope/delete", "", 404, "NOT_FOUND", "task not found (nope)"},
        {"POST", "/api/v1/tasks/nope/restore", "", 404, "NOT_FOUND", "task not found (nope)"},
        {"POST", "/api/v1/tasks/" + id + "/subtasks", R"({"title":" "})", 400, "BAD_REQUEST",
         "子任务标题不能为空"},
        {"POST", "/api/v1/subtasks/nope/toggle", "", 404, "NOT_FOUND", "subtask not found: "},
        {"POST", "/api/v1/agents/event", R"({"tool":"x"})", 400, "BAD_REQUEST",
         "Invalid JSON body: missing field `sessionId`"},
    };
    for (const Case& c : cases) {
        const ApiResponse answer = call(c.method, c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path << " " << answer.body;
        // An unexpected success has no error member. The status check has already failed the test
        // by then, so the case is skipped instead of throwing.
        if (!answer.body.contains("error")) continue;
        EXPECT_EQ(code_of(answer), c.code) << c.path;
        // Only the beginning is compared, because several messages go on with a position or
        // further detail.
        EXPECT_TRUE(error_of(answer).starts_with(c.message_start))
            << c.path << ": " << error_of(answer);
        EXPECT_FALSE(answer.changed);
    }
}

TEST_F(Routes, BatchChecksEveryTitleBeforeCreatingAny) {
    // A batch may be a bare array or an object with `tasks`; both forms refuse an empty list with
    // the same words.
    EXPECT_EQ(error_of(call("POST", "/api/v1/tasks/batch", "[]")), "tasks list cannot be empty");
    EXPECT_EQ(error_of(call("POST", "/api/v1/tasks/batch", R"({"tasks":[]})")),
              "tasks list cannot be empty");
    const ApiResponse blank =
        call("POST", "/api/v1/tasks/batch", R"([{"title":"a"},{"title":"  "},{"title":"c"}])");
    EXPECT_EQ(blank.status, 400);
    // The index counts from 0, so the second entry is number 1.
    EXPECT_EQ(error_of(blank), "task at index 1 has empty title");
    EXPECT_EQ(error_of(call("POST", "/api/v1/tasks/batch", R"({"items":[]})")),
              "Invalid JSON body: data did not match any variant of untagged enum "
              "BatchCreateRequest");
    // The valid "a" stood before the blank title and still was not stored, so the titles are
    // checked before the first insert.
    EXPECT_TRUE(data(call("GET", "/api/v1/tasks")).empty());

    // The second entry is written as an array of fields by position, title first, with null for
    // the rest.
    const ApiResponse made =
        call("POST", "/api/v1/tasks/batch",
             R"({"tasks":[{"title":"a"},["b",null,null,null,null,null,null]]})");
    ASSERT_EQ(made.status, 201);
    EXPECT_TRUE(made.changed);
    ASSERT_EQ(data(made).size(), 2U);
    EXPECT_EQ(data(made)[1]["title"], "b");
    EXPECT_EQ(data(made)[1]["scheduledDate"], "2025-03-09");
}

TEST_F(Routes, TaskListQueryParameters) {
    create(R"({"title":"alpha b"})");
    create(R"({"title":"beta","priority":"P0","scheduledDate":"2025-03-11"})");
    const std::string gone = create(R"({"title":"gamma"})");
    // gamma stays in the table but is marked deleted, so below it appears only when deleted tasks
    // are asked for.
    call("POST", "/api/v1/tasks/" + gone + "/delete");
    const auto titles = [this](const std::string& query) {
        std::vector<std::string> out;
        for (const json& task : data(call("GET", "/api/v1/tasks?" + query))) {
            out.push_back(task["title"].get<std::string>());
        }
        return out;
    };
    using Titles = std::vector<std::string>;
    // When a key is repeated the last value counts, and the search ignores case.
    EXPECT_EQ(titles("q=zzz&q=BET"), Titles{"beta"});
    // A plus sign in a query stands for a space, just as %20 does.
    EXPECT_EQ(titles("q=alpha+b"), Titles{"alpha b"});
    EXPECT_EQ(titles("q=alpha%20b"), Titles{"alpha b"});
    // gamma is deleted, so an empty list shows that `query` did not replace `q`; otherwise beta
    // would appear.
    EXPECT_EQ(titles("q=gam&query=beta"), Titles{});
    // The snake_case spelling decides when both are present, even though the other one comes
    // later.
    EXPECT_EQ(titles("include_deleted=0&includeDeleted=1&q=gam"), Titles{});
    EXPECT_EQ(titles("include_deleted=TRUE&q=gam"), Titles{"gamma"});
    EXPECT_EQ(titles("includeDeleted=1&q=gam"), Titles{"gamma"});
    // Of the values tried here, 1 and TRUE in any such case switch it on; "yes" does not.
    EXPECT_EQ(titles("include_deleted=yes&q=gam"), Titles{});
    EXPECT_EQ(titles("priority=p0"), Titles{"beta"});
    EXPECT_EQ(titles("date=2025-03-11"), Titles{"beta"});
    // A `date` without a value and the empty pair between the ampersands filter nothing, so both
    // undeleted tasks remain.
    EXPECT_EQ(titles("date&&status=PENDING").size(), 2U);
}

// The list is written straight from the store's rows and kept between requests: its bytes are the
// ones its value writes, and every change of the store shows in the next list, whoever made it.
TEST_F(Routes, TaskListIsTheWrittenValueAndFollowsEveryChange) {
    // The title mixes a quote, a tab, control characters, a slash and non-ASCII text, so the
    // direct writer has to escape exactly as the value writer does.
    const std::string first =
        create(R"({"title":"写 \"plan\"\t\u001b\u007f /","notes":"n\nm","estimatedMin":-3,)"
               R"("dueAt":"2025-03-10T09:00:00Z","subtasks":["一","two"]})");
    create(R"({"title":"second","priority":"P0"})");
    // Builds the reference text the slow way, from rows to a JSON value to text. The lock is
    // released on return, before the route is called.
    const auto expected_text = [this](const TaskFilter& filter) {
        auto db = m_db->lock();
        return write_json_compact(
            ok_response(200, serialize_task_list_value((*db)->list_tasks(filter).value()), false)
                .body);
    };
    const ApiResponse listed = call("GET", "/api/v1/tasks");
    ASSERT_TRUE(listed.text);
    EXPECT_EQ(listed.status, 200);
    EXPECT_FALSE(listed.changed);
    EXPECT_EQ(*listed.text, expected_text({}));
    // Asked again with nothing changed, the same kept text answers.
    EXPECT_EQ(call("GET", "/api/v1/tasks").text, listed.text);
    TaskFilter high;
    high.priority = "p0";
    // The filter changes the text, so a kept list must not be handed out for a different query.
    EXPECT_EQ(*call("GET", "/api/v1/tasks?priority=p0").text, expected_text(high));

    // A change by the desktop's own commands, one made straight in the table, one by the API.
    {
        // The inner block releases the lock before the list is requested.
        auto db = m_db->lock();
        ASSERT_TRUE((*db)->toggle_complete(first));
    }
    EXPECT_EQ(data(call("GET", "/api/v1/tasks"))[0]["status"], "completed");
    {
        auto db = m_db->lock();
        // This statement bypasses the store's own methods, so the kept list must notice the change
        // without being told by them.
        ASSERT_TRUE(sql::execute((*db)->connection(), "UPDATE tasks SET title = 'renamed'"));
    }
    EXPECT_EQ(data(call("GET", "/api/v1/tasks?priority=p0"))[0]["title"], "renamed");
    call("POST", "/api/v1/tasks/" + first + "/delete");
    EXPECT_EQ(data(call("GET", "/api/v1/tasks")).size(), 1U);
    // After all three kinds of change the text must again equal a freshly built one.
    EXPECT_EQ(*call("GET", "/api/v1/tasks").text, expected_text({}));
}

// A writer in the middle of its transaction holds the store's lock: the list neither waits for it
// nor sees the part it has written.
TEST_F(Routes, TaskListAnswersBesideAWriterAndSeesOnlyCommits) {
    create(R"({"title":"kept"})");
    // The guard is held until the test ends, so both list requests below run while the store is
    // locked.
    auto db = m_db->lock();
    ASSERT_TRUE(db);
    // The new task belongs to this open transaction, and other connections cannot see it until
    // commit.
    auto open = sql::Transaction::begin((*db)->connection());
    ASSERT_TRUE(open);
    CreateTaskInput input;
    input.title = "half done";
    input.scheduled_date = "2025-03-09";
    ASSERT_TRUE((*db)->create_task(input));
    // The request runs on another thread, as it would beside a busy writer; the calling thread
    // keeps the lock and the transaction.
    auto listed =
        std::async(std::launch::async, [this] { return data(call("GET", "/api/v1/tasks")); });
    // Being ready while the lock is still held shows that the list did not wait for it.
    ASSERT_EQ(listed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const json tasks = listed.get();
    ASSERT_EQ(tasks.size(), 1U);
    EXPECT_EQ(tasks[0]["title"], "kept");
    ASSERT_TRUE(open->commit());
    // The lock has still not been released; only the commit made the second task visible.
    EXPECT_EQ(data(call("GET", "/api/v1/tasks")).size(), 2U);
}

TEST_F(Routes, TaskActionsAndTheirAnswers) {
    const std::string id = create(R"({"title":"t","subtasks":["s"]})");
    const std::string base = "/api/v1/tasks/" + id;

    // A null title leaves the title as it was, so a client may send null for a field it does not
    // want to change.
    const ApiResponse patched =
        call("PATCH", base, R"({"notes":"n","estimatedMin":null,"title":null})");
    ASSERT_EQ(patched.status, 200);
    EXPECT_EQ(data(patched)["notes"], "n");
    EXPECT_EQ(data(patched)["title"], "t");

    // A body of white space counts as no body, and completing is then the default.
    EXPECT_EQ(data(call("POST", base + "/complete", " \r\n"))["status"], "completed");
    // A second completion keeps the task completed, so this route sets the state and does not
    // toggle it.
    EXPECT_EQ(data(call("POST", base + "/complete", "{}"))["status"], "completed");
    EXPECT_EQ(data(call("POST", base + "/complete", R"({"completed":false})"))["status"],
              "pending");
    // The mode is trimmed, and "tomorrow" counts from the logical day: the 9th becomes the 10th.
    EXPECT_EQ(data(call("POST", base + "/defer", R"({"mode":" tomorrow "})"))["scheduledDate"],
              "2025-03-10");

    const ApiResponse added = call("POST", base + "/subtasks", R"({"title":"two"})");
    ASSERT_EQ(added.status, 201);
    const std::string subtask = data(added)["id"];
    EXPECT_EQ(data(call("POST", "/api/v1/subtasks/" + subtask + "/toggle"))["completed"], true);
    EXPECT_EQ(data(call("DELETE", "/api/v1/subtasks/" + subtask)),
              json({{"deleted", true}, {"id", subtask}}));
    // No such subtask exists, yet the deletion answers as done. The id also shows path decoding:
    // %2B becomes a plus, and a literal plus stays one, unlike in a query.
    EXPECT_EQ(call("DELETE", "/api/v1/subtasks/a%2Bb+c").body["data"],
              json({{"deleted", true}, {"id", "a+b+c"}}));

    // The body is not JSON and causes no error, so this route does not parse it.
    EXPECT_EQ(data(call("POST", base + "/delete", "ignored")),
              json({{"deleted", true}, {"id", id}}));
    EXPECT_TRUE(data(call("GET", "/api/v1/tasks")).empty());
    // Deletion only marks the task, which is why restoring can bring it back into the list.
    EXPECT_EQ(data(call("POST", base + "/restore"))["deletedAt"], nullptr);
    EXPECT_EQ(data(call("GET", "/api/v1/tasks")).size(), 1U);
}

TEST_F(Routes, NotifyTargetsStatesAndTheFocusLimit) {
    std::vector<std::string> ids;
    for (const char* title : {"one", "two", "three", "four", "five"}) {
        ids.push_back(create(std::string(R"({"title":")") + title + "\"}"));
    }
    for (int i = 0; i < 4; ++i) {
        // Each focus gets its own second, so that "updated last" below has one clear answer,
        // ids[3].
        m_clock->advance(std::chrono::seconds(1));
        ASSERT_EQ(
            call("POST", "/api/v1/tasks/" + ids[i] + "/notify", R"({"state":"focus"})").status,
            200);
    }
    // No id and no title: the focused task updated last.
    const ApiResponse latest = call("POST", "/api/v1/focus/notify", "");
    ASSERT_EQ(latest.status, 200) << latest.body;
    EXPECT_EQ(data(latest)["id"], ids[3]);
    // A notification without a state means needs_attention, and leaving the focusing state clears
    // the start time.
    EXPECT_EQ(data(latest)["focusState"], "needs_attention");
    EXPECT_EQ(data(latest)["focusStartedAt"], nullptr);

    // The title is matched without regard to case. Notifying would also focus the task, making it
    // the fifth, so the limit applies.
    const ApiResponse limit = call("POST", "/api/v1/focus/notify", R"({"title":"FIVE"})");
    EXPECT_EQ(limit.status, 500);
    EXPECT_EQ(error_of(limit), "最多同时专注 4 项任务，请先移出或完成其中一项");
    // With autoFocus off the task is updated outside the focus set, so the limit does not matter.
    // READY is trimmed and mapped to needs_attention, a blank message becomes null, and a pid of 0
    // is kept as a value.
    const ApiResponse outside = call("POST", "/api/v1/focus/notify",
                                     R"({"title":"five","autoFocus":false,"state":"READY ",)"
                                     R"("message":"  ","sourceApp":"Codex","sourcePid":0})");
    ASSERT_EQ(outside.status, 200) << outside.body;
    EXPECT_EQ(data(outside)["isFocused"], false);
    EXPECT_EQ(data(outside)["focusState"], "needs_attention");
    EXPECT_EQ(data(outside)["attentionMessage"], nullptr);
    EXPECT_EQ(data(outside)["sourceApp"], "Codex");
    EXPECT_EQ(data(outside)["sourcePid"], 0);

    // The path id wins over the body's.
    const ApiResponse path_wins =
        call("POST", "/api/v1/tasks/" + ids[0] + "/notify",
             R"({"taskId":")" + ids[1] + R"(","state":"pending_external"})");
    EXPECT_EQ(data(path_wins)["id"], ids[0]);
    EXPECT_EQ(data(path_wins)["focusState"], "waiting");

    // An empty state is an invalid value and not a missing one, so the default does not step in.
    EXPECT_EQ(error_of(call("POST", "/api/v1/focus/notify", R"({"state":""})")),
              "Invalid focusState ''. Expected focusing, waiting, or needs_attention");
    EXPECT_EQ(error_of(call("POST", "/api/v1/focus/notify", R"({"title":"none such"})")),
              "No pending task matching title 'none such'");
    EXPECT_EQ(call("POST", "/api/v1/focus/notify", "[1]").status, 400);
    // A completed task is found by its id but may not change its focus state, and that refusal
    // answers 500, not 404.
    call("POST", "/api/v1/tasks/" + ids[2] + "/complete");
    const ApiResponse done = call("POST", "/api/v1/tasks/" + ids[2] + "/notify");
    EXPECT_EQ(done.status, 500);
    EXPECT_EQ(error_of(done), "仅待办任务可更新专注状态");
}

TEST_F(Routes, NotifyWithoutAnyFocusedTask) {
    // With no id, no title and nothing focused there is no target to fall back on.
    const ApiResponse none = call("POST", "/api/v1/focus/notify", "  ");
    EXPECT_EQ(none.status, 500);
    EXPECT_EQ(error_of(none), "No focused task found; pass a task ID or --title");
}

TEST_F(Routes, SummaryOfTheDay) {
    // Logical today is 2025-03-09 (02:00, rollover hour 4); capacity 480 by default.
    create(R"({"title":"a","estimatedMin":30})");
    create(R"({"title":"b","estimatedMin":0})");
    // A negative estimate adds nothing to the total: 30 + 0 + 220 = 250, where counting -5 would
    // give 245.
    create(R"({"title":"c","estimatedMin":-5})");
    // Due one minute before the clock's 01:00 UTC, so just overdue.
    create(R"({"title":"d","estimatedMin":220,"dueAt":"2025-03-10T00:59:00Z"})");
    create(R"({"title":"e","dueAt":"not a time"})");
    // Far off in either direction: only the past one is overdue.
    create(R"({"title":"far","dueAt":"2999-01-01T00:00:00Z"})");
    create(R"({"title":"long ago","dueAt":"1600-01-01T00:00:00Z"})");
    create(R"({"title":"old","scheduledDate":"2025-03-08"})");
    // Its due time has passed as well, but a completed task is not counted as overdue.
    const std::string done = create(R"({"title":"f","dueAt":"2025-03-10T00:00:00Z"})");
    call("POST", "/api/v1/tasks/" + done + "/complete");

    const ApiResponse summary = call("GET", "/api/v1/summary");
    ASSERT_EQ(summary.status, 200) << summary.body;
    EXPECT_FALSE(summary.changed);
    // The ratio is 250 / 480 = 0.5208, rounded to three places, and 480 - 250 leaves 230. Overdue
    // are "d" and "long ago". Seven pending tasks and one completed make the total of 8, while
    // "old" from the day before counts only as rollover.
    EXPECT_EQ(write_json_compact(data(summary)),
              R"({"capacityRatio":0.521,"completedTasks":1,"dailyCapacityMin":480,)"
              R"("estimatedTotalMin":250,"logicalToday":"2025-03-09","overdueCount":2,)"
              R"("pendingTasks":7,"remainingCapacityMin":230,"rolloverTasks":1,"totalTasks":8})");

    // Later, every pending task has rolled over, the one due on the 10th included; the one due
    // in 2999 is still ahead, so it stays on the day.
    const json padded = data(call("GET", "/api/v1/summary?date=+2025-03-12+"));
    // The plus signs decode to spaces, which are trimmed from the date.
    EXPECT_EQ(padded["logicalToday"], "2025-03-12");
    // Eight tasks are pending counting "old"; all but "far" roll over.
    EXPECT_EQ(padded["rolloverTasks"], 7);
    EXPECT_EQ(padded["totalTasks"], 1);
    // The ratio is written with a decimal point even when it is zero, so it stays a floating-point
    // number for clients.
    EXPECT_EQ(write_json_compact(padded["capacityRatio"]), "0.0");
    // The date is not checked for form; other text is echoed as the day.
    EXPECT_EQ(data(call("GET", "/api/v1/summary?date=someday"))["logicalToday"], "someday");
}

TEST_F(Routes, AgentsReportAndList) {
    const ApiResponse reported = call("POST", "/api/v1/agents/event",
                                      R"({"sessionId":"s1","tool":"Codex","status":"waiting"})");
    ASSERT_EQ(reported.status, 200);
    EXPECT_TRUE(reported.changed);
    // The reported word is mapped to the table's own state name, "waiting" to needs_approval.
    EXPECT_EQ(data(reported)["status"], "needs_approval");
    call("POST", "/api/v1/agents/event", R"({"sessionId":"s2","tool":"claude"})");

    // Only the exact words "0" and "false" switch quiet off below; "False" and an empty value
    // leave it on.
    const ApiResponse quiet = call("GET", "/api/v1/agents?quiet=False");
    EXPECT_FALSE(quiet.changed);
    // Quiet hides s2, which reported no status, while totalTracked still counts both sessions.
    EXPECT_EQ(data(quiet)["sessions"].size(), 1U);
    EXPECT_EQ(data(quiet)["totalTracked"], 2);
    EXPECT_EQ(data(call("GET", "/api/v1/agents?quiet="))["sessions"].size(), 1U);
    EXPECT_EQ(data(call("GET", "/api/v1/agents?quiet=0"))["sessions"].size(), 2U);
    EXPECT_EQ(data(call("GET", "/api/v1/agents?quiet=false"))["sessions"].size(), 2U);

    // The agent table has its own lock, so its failure carries different wording from the store's.
    m_squad.table().poison();
    const ApiResponse poisoned = call("GET", "/api/v1/agents");
    EXPECT_EQ(poisoned.status, 500);
    EXPECT_EQ(error_of(poisoned), "ai_squad lock poisoned");
}

TEST_F(Routes, PoisonedStoreLockAnswers500) {
    m_db->poison();
    for (const auto& [method, path] :
         std::vector<std::pair<std::string, std::string>>{{"GET", "/api/v1/tasks"},
                                                          {"GET", "/api/v1/summary"},
                                                          {"POST", "/api/v1/focus/notify"}}) {
        const ApiResponse answer = call(method, path);
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(code_of(answer), "INTERNAL_ERROR");
        EXPECT_EQ(error_of(answer), "db lock poisoned");
    }
    // Health does not need the store, so it still answers when the lock is poisoned.
    EXPECT_EQ(call("GET", "/api/v1/health").status, 200);
}

}  // namespace
}  // namespace orvane
