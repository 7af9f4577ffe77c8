// Export of the plan, import as one all-or-nothing change (the running token and running timers
// kept safe), and the Markdown day plan.
#include <gtest/gtest.h>

#include "db/tests/ops_support_test.h"
#include "records/json_text.h"

namespace orvane {
namespace {

using namespace ops_test;
using nlohmann::json;

// Deleted tasks are included, so comparing two such lists also catches a change to a row in the
// trash.
std::vector<Task> all_tasks(const Database& db) {
    return db.list_tasks({.include_deleted = true}).value();
}

// A document with the default settings and the given tasks.
json document(const json& tasks) {
    json doc = json::object();
    doc["version"] = 1;
    doc["exportedAt"] = "2025-03-01T00:00:00+00:00";
    // The settings leave out the token, and tests that need one in the document add it themselves.
    doc["settings"] = parse_json_text(R"({"opacity": 0.9, "dailyCapacityMin": 480,
        "rolloverHour": 4, "sortMode": "smart", "showCapsuleTimer": false,
        "soundEnabled": true, "autostartEnabled": false, "windowMode": "panel"})")
                          .value();
    doc["tasks"] = tasks;
    return doc;
}

// This holds only the basic fields. Keys such as `focusState` or `recurrence` are absent, so the
// imports that succeed with it also show that a document may omit them. Tests add or overwrite
// keys as needed.
json task_json(const std::string& id, const std::string& title) {
    json task =
        parse_json_text(R"({"priority": "P2", "scheduledDate": "2025-03-10", "status": "pending",
        "isFocused": false, "actualSec": 0, "manualOrder": 0,
        "createdAt": "2025-03-01T00:00:00+00:00", "updatedAt": "2025-03-01T00:00:00+00:00",
        "subtasks": []})")
            .value();
    task["id"] = id;
    task["title"] = title;
    return task;
}

TEST(ExportImport, ExportHoldsTheTasksNotDeletedAndNoToken) {
    StoreFixture store;
    // A token has to exist first, or its absence from the export would prove nothing.
    ASSERT_TRUE(store.db.ensure_ai_api_token());
    Task later = make_task(store.db, "later", "2025-03-12");
    Task today = make_task(store.db, "today", "2025-03-10");
    Task deleted = make_task(store.db, "deleted", "2025-03-11");
    ASSERT_TRUE(store.db.soft_delete_task(deleted.id));
    ASSERT_TRUE(store.db.add_subtask(today.id, "step"));
    (void)later;

    std::string text = store.db.export_payload().value();
    // The prefix pins the two-space indentation, the order of the first two keys and the use of
    // the fixture's clock for the export time.
    EXPECT_EQ(
        text.rfind("{\n  \"version\": 1,\n  \"exportedAt\": \"2025-03-10T12:00:00+00:00\",", 0), 0u)
        << text.substr(0, 80);
    EXPECT_EQ(text.back(), '}');
    json doc = parse_json_text(text).value();
    EXPECT_EQ(doc["settings"]["aiApiToken"], "");
    ASSERT_EQ(doc["tasks"].size(), 2u);
    // "later" is planned two days after "today" but comes first, so the export is not sorted by
    // date.
    EXPECT_EQ(doc["tasks"][0]["title"], "later");
    EXPECT_EQ(doc["tasks"][1]["title"], "today");
    EXPECT_EQ(doc["tasks"][1]["subtasks"][0]["title"], "step");
    // The whole text is searched, not just the settings, so the token may not turn up in another
    // field either.
    EXPECT_EQ(text.find(store.db.get_settings().value().ai_api_token), std::string::npos);
}

TEST(ExportImport, ImportingTheStoresOwnExportChangesNothing) {
    StoreFixture store;
    Settings settings = store.db.ensure_ai_api_token().value();
    // The two tasks carry states that an import could disturb: a running timer with time already
    // banked and a waiting state, and a focused task whose timer is not running. The second also
    // has subtasks, a recurrence and a priority other than P2.
    Task running = make_task(store.db, "running");
    run_focus(store.db, running.id, "2025-03-10T11:50:00+00:00");
    set_columns(store.db, running.id, "actual_sec = 30, focus_state = 'waiting'");
    Task paused = make_task(store.db, "paused");
    set_columns(store.db, paused.id, "is_focused = 1, recurrence = 'weekly', priority = 'P0'");
    ASSERT_TRUE(store.db.add_subtask(paused.id, "one"));
    ASSERT_TRUE(store.db.add_subtask(paused.id, "two"));
    std::vector<Task> before = all_tasks(store.db);

    // With the clock moved on, an import that stamped rows with the current time or banked the
    // running timer would show up as a difference.
    store.clock->advance(std::chrono::seconds{30});
    std::string text = store.db.export_payload().value();
    EXPECT_EQ(store.db.import_payload(text).value(), 2u);
    EXPECT_EQ(all_tasks(store.db), before);
    EXPECT_EQ(store.db.get_settings().value(), settings);
    // The timer goes on running, so no part of its time may be booked yet. Booking it here would
    // count it twice once it is stopped.
    EXPECT_TRUE(focus_logs(store.db).empty());
}

TEST(ExportImport, ImportKeepsTheRunningToken) {
    // The rule must hold both when the store has a token to keep and when it has none yet.
    for (bool stored_token : {true, false}) {
        StoreFixture store;
        std::string token;
        if (stored_token) token = store.db.ensure_ai_api_token().value().ai_api_token;
        json doc = document(json::array());
        // The document brings a token of its own, which must not replace the one in use.
        doc["settings"]["aiApiToken"] = "0123456789abcdef0123456789abcdef";
        doc["settings"]["rolloverHour"] = 9;
        ASSERT_EQ(store.db.import_payload(write_json_pretty(doc)).value(), 0u);
        Settings after = store.db.get_settings().value();
        EXPECT_EQ(after.rollover_hour, 6);  // saved through the normalisation
        EXPECT_NE(after.ai_api_token, "0123456789abcdef0123456789abcdef");
        if (stored_token) {
            EXPECT_EQ(after.ai_api_token, token);
        }
        // This holds in both rounds: even a store that had no token before ends up with one of 32
        // characters, and it is not the document's.
        EXPECT_EQ(after.ai_api_token.size(), 32u);
    }
}

TEST(ExportImport, UnreadableDocumentsChangeNothing) {
    StoreFixture store;
    Task task = make_task(store.db, "kept");
    json without_tasks = document(json::array());
    without_tasks.erase("tasks");
    // The three texts are valid JSON without the `tasks` key, JSON that breaks off, and no text at
    // all. They share one error prefix, so a caller need not tell bad syntax from a wrong shape.
    for (const std::string& text :
         {write_json_pretty(without_tasks), std::string("{\"version\": 1,"), std::string("")}) {
        auto imported = store.db.import_payload(text);
        ASSERT_FALSE(imported);
        EXPECT_EQ(imported.error().rfind("无效的备份 JSON: ", 0), 0u) << imported.error();
    }
    EXPECT_EQ(all_tasks(store.db), std::vector<Task>{task});
    // The new store has no settings row yet, so zero shows that a refused import does not even
    // write defaults.
    EXPECT_EQ(count_of(store.db, "SELECT COUNT(*) FROM settings"), 0);
}

TEST(ExportImport, AnyFailureRollsTheWholeImportBack) {
    StoreFixture store;
    Task first = make_task(store.db, "first");
    std::vector<Task> before = all_tasks(store.db);
    json tasks = json::array();
    // The rename of an existing task and a new task stand before the bad entry. Writes made for
    // them must not survive when the third one is refused.
    json changed = task_json(first.id, "renamed");
    tasks.push_back(changed);
    tasks.push_back(task_json("new-id", "new"));
    // A title of nothing but spaces and tabs counts as empty.
    tasks.push_back(task_json("blank-id", " \t "));
    auto imported = store.db.import_payload(write_json_pretty(document(tasks)));
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), "导入失败：备份中存在空 ID 或空标题的任务");
    EXPECT_EQ(all_tasks(store.db), before);
    EXPECT_EQ(count_of(store.db, "SELECT COUNT(*) FROM settings"), 0);

    // The settings are part of the same change: when they cannot be saved, no task is written.
    tasks.erase(2);
    // The settings insert is made to fail while the tasks are fine. If tasks were committed
    // separately, the renamed task would show up in the comparison below.
    fail_when(store.db, "INSERT", "settings", "1");
    imported = store.db.import_payload(write_json_pretty(document(tasks)));
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), "save settings: injected failure");
    EXPECT_EQ(all_tasks(store.db), before);
}

TEST(ExportImport, ImportedWordsAreNormalised) {
    StoreFixture store;
    struct Case {
        const char* key;
        const char* given;
        const char* stored;  // nullptr: NULL
    };
    // Known words are accepted in mixed case and with spaces around them. Unknown words do not
    // fail the import but fall back: status to pending, focus state to focusing, priority to P2
    // and recurrence to none.
    const std::vector<Case> cases{
        {"status", "Completed ", "completed"},
        {"status", "done", "pending"},
        {"status", " ABANDONED", "abandoned"},
        {"focusState", "WAITING", "waiting"},
        {"focusState", "busy", "focusing"},
        {"priority", "p1", "P1"},
        {"priority", "P5", "P2"},
        {"recurrence", " Daily", "daily"},
        {"recurrence", "monthly", nullptr},
    };
    json tasks = json::array();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        json task = task_json("id-" + std::to_string(i), " untrimmed title ");
        task[cases[i].key] = cases[i].given;
        // The document claims a running timer for each of these new tasks, which the checks below
        // expect to be dropped.
        task["isFocused"] = true;
        task["focusStartedAt"] = "2025-03-10T11:00:00+00:00";
        tasks.push_back(task);
    }
    ASSERT_EQ(store.db.import_payload(write_json_pretty(document(tasks))).value(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Task task = read(store.db, "id-" + std::to_string(i));
        json value = serialize_task_value(task);
        // Looking the value up by its JSON key lets one loop check different fields. On a
        // non-const JSON object a missing key reads as null, so an omitted recurrence passes just
        // like an explicit null.
        EXPECT_EQ(value[cases[i].key], cases[i].stored ? json(cases[i].stored) : json(nullptr))
            << cases[i].key << " " << cases[i].given;
        // Titles are tested for being blank but stored exactly as given, unlike the words above.
        EXPECT_EQ(task.title, " untrimmed title ");
        EXPECT_FALSE(task.is_focused);  // a new row never starts in focus
        EXPECT_EQ(task.focus_started_at, std::nullopt);
    }
}

TEST(ExportImport, ImportedSubtasksReplaceTheTasksOwn) {
    StoreFixture store;
    Task emptied = make_task(store.db, "emptied");
    ASSERT_TRUE(store.db.add_subtask(emptied.id, "gone"));
    Task other = make_task(store.db, "other");
    // The document below reuses this subtask's id under a different task, which sets up the
    // conflict.
    Subtask moved = store.db.add_subtask(other.id, "moved").value();

    json tasks = json::array();
    tasks.push_back(task_json(emptied.id, "emptied"));
    json with = task_json("with-id", "with");
    // Of the three entries only the first is stored, since a blank id or a blank title skips the
    // subtask without failing the import. The `taskId` in the document has no effect: the subtask
    // belongs to the task it is nested in.
    with["subtasks"] = parse_json_text(R"([
        {"id": ")" + moved.id + R"(", "taskId": "elsewhere", "title": "moved here",
         "completed": true, "sortOrder": 4, "createdAt": "2025-01-01T00:00:00+00:00"},
        {"id": "  ", "taskId": "x", "title": "no id", "completed": false, "sortOrder": 0,
         "createdAt": "2025-01-01T00:00:00+00:00"},
        {"id": "s2", "taskId": "x", "title": " ", "completed": false, "sortOrder": 0,
         "createdAt": "2025-01-01T00:00:00+00:00"}])")
                           .value();
    tasks.push_back(with);
    ASSERT_EQ(store.db.import_payload(write_json_pretty(document(tasks))).value(), 2u);
    // The document lists this task with no subtasks. That means it has none, so the one in the
    // store is removed.
    EXPECT_TRUE(read(store.db, emptied.id).subtasks.empty());
    // A subtask id that another task holds stays with that task, untouched.
    EXPECT_EQ(read(store.db, other.id).subtasks, std::vector<Subtask>{moved});
    Task imported = read(store.db, "with-id");
    ASSERT_EQ(imported.subtasks.size(), 1u);
    EXPECT_EQ(imported.subtasks[0].title, "moved here");
    EXPECT_EQ(imported.subtasks[0].task_id, "with-id");
    EXPECT_NE(imported.subtasks[0].id, moved.id) << "stored under an id of its own";
    EXPECT_TRUE(imported.subtasks[0].completed);
    EXPECT_EQ(imported.subtasks[0].created_at, "2025-01-01T00:00:00+00:00");

    // Imported again, the task's own subtasks are replaced and the other task's still stay.
    ASSERT_EQ(store.db.import_payload(write_json_pretty(document(tasks))).value(), 2u);
    EXPECT_EQ(read(store.db, other.id).subtasks, std::vector<Subtask>{moved});
    // The count stays at one: a second import of the same document replaces the earlier copy and
    // does not add another beside it.
    EXPECT_EQ(read(store.db, "with-id").subtasks.size(), 1u);

    // A subtask id of the task itself is updated in place and keeps its creation time.
    json again = task_json("with-id", "with");
    // The id is read back from the store because the import gave this subtask a new one.
    Subtask own = read(store.db, "with-id").subtasks[0];
    again["subtasks"] = json::array({{{"id", own.id},
                                      {"taskId", "with-id"},
                                      {"title", "renamed"},
                                      {"completed", false},
                                      {"sortOrder", 1},
                                      {"createdAt", "2030-01-01T00:00:00+00:00"}}});
    ASSERT_EQ(store.db.import_payload(write_json_pretty(document(json::array({again})))).value(),
              1u);
    const Subtask renamed = read(store.db, "with-id").subtasks.at(0);
    EXPECT_EQ(renamed.id, own.id);
    EXPECT_EQ(renamed.title, "renamed");
}

TEST(ExportImport, DocumentsThatCannotBeTakenAsTheySayAreRefused) {
    StoreFixture store;
    Task kept = make_task(store.db, "kept");
    const std::vector<Task> before = all_tasks(store.db);

    // The two equal ids are not neighbours, so a check of adjacent entries would miss them. The
    // document is refused as a whole, since taking either entry would silently drop the other.
    json twice = json::array(
        {task_json("same", "first"), task_json("other", "other"), task_json("same", "second")});
    auto imported = store.db.import_payload(write_json_pretty(document(twice)));
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), "导入失败：备份中存在重复 ID 的任务");

    json later = document(json::array({task_json("new", "new")}));
    // The version is the only thing wrong with this document. The message names both the version
    // found and the one that can be read.
    later["version"] = 7;
    imported = store.db.import_payload(write_json_pretty(later));
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), "导入失败：不支持的备份版本 7，本应用只读取版本 1");

    EXPECT_EQ(all_tasks(store.db), before);
    EXPECT_EQ(count_of(store.db, "SELECT COUNT(*) FROM settings"), 0);
    (void)kept;
}

TEST(ExportImport, AnImportNeverLeavesADoneOrDeletedTaskRunning) {
    StoreFixture store;
    Task done = make_task(store.db, "done");
    Task deleted = make_task(store.db, "deleted");
    Task pending = make_task(store.db, "pending");
    for (const Task& task : {done, deleted, pending}) {
        // All three timers start at 11:59:00 and the fixture's clock stands at 12:00:00, so each
        // has 60 s not yet banked.
        run_focus(store.db, task.id, "2025-03-10T11:59:00+00:00");
    }
    json tasks = json::array();
    // Each entry is built from the stored row, so it still says that the timer is running. Only
    // the status or the deletion time contradicts that, and the import has to settle the conflict.
    json d = serialize_task_value(read(store.db, done.id));
    d["status"] = "completed";
    d["actualSec"] = 100;
    tasks.push_back(d);
    json x = serialize_task_value(read(store.db, deleted.id));
    x["deletedAt"] = "2025-03-10T11:59:30+00:00";
    tasks.push_back(x);
    tasks.push_back(serialize_task_value(read(store.db, pending.id)));
    ASSERT_EQ(store.db.import_payload(write_json_pretty(document(tasks))).value(), 3u);

    Task after_done = read(store.db, done.id);
    EXPECT_FALSE(after_done.is_focused);
    EXPECT_EQ(after_done.focus_started_at, std::nullopt);
    // The document's total of 100 s plus the 60 s that the stopped timer had run.
    EXPECT_EQ(after_done.actual_sec, 160);
    Task after_deleted = read(store.db, deleted.id);
    EXPECT_FALSE(after_deleted.is_focused);
    EXPECT_EQ(after_deleted.focus_started_at, std::nullopt);
    EXPECT_EQ(read(store.db, pending.id).focus_started_at, "2025-03-10T11:59:00+00:00");
    // The done and the deleted task each book 60 s, and the pending one nothing, as it goes on
    // running. The deleted task is credited up to now and not up to its deletion at 11:59:30,
    // which would give 90 s in all.
    EXPECT_EQ(focus_logs(store.db), (Logs{{"2025-03-10", 120}}));
}

TEST(ExportImport, MarkdownDayPlan) {
    StoreFixture store;
    // A day without tasks still gets both headings, each with a placeholder line, so the layout
    // does not depend on the content.
    EXPECT_EQ(store.db.daily_summary_markdown("2025-03-10").value(),
              "# Orvane 今日计划 (2025-03-10)\n\n## 待办任务\n\n- （暂无待办任务）\n\n## 已完成\n\n"
              "- （暂无已完成任务）\n");

    CreateTaskInput input;
    input.title = "Write report";
    input.scheduled_date = "2025-03-10";
    input.priority = "P1";
    input.estimated_min = 30;
    Task report = store.db.create_task(input).value();
    Subtask outline = store.db.add_subtask(report.id, "outline").value();
    ASSERT_TRUE(store.db.add_subtask(report.id, "send"));
    ASSERT_TRUE(store.db.toggle_subtask(outline.id));
    Task call = make_task(store.db, "Call");
    // Minutes are rounded to the nearest: 95 s is 1.58 minutes and shows as 2m, while the 29 s of
    // the next task is 0.48 minutes and shows as 0m.
    set_columns(store.db, call.id, "status = 'completed', actual_sec = 95");
    Task planned = make_task(store.db, "Plan");
    set_columns(store.db, planned.id, "status = 'completed', actual_sec = 29, estimated_min = 5");
    // This task is still pending but planned for another day, so it must not appear in the plan
    // for 10 March.
    Task old = make_task(store.db, "Old", "2025-03-01");
    Task abandoned = make_task(store.db, "Dropped");
    // An abandoned task is neither open nor done and appears under neither heading.
    set_columns(store.db, abandoned.id, "status = 'abandoned'");
    (void)old;

    // An open task shows its estimate after the title, and a done one shows the actual time in
    // brackets, followed by the estimate if there is one. "Call" has no estimate, so that part is
    // left out. Subtasks are indented below their task with their own check marks.
    EXPECT_EQ(store.db.daily_summary_markdown("2025-03-10").value(),
              "# Orvane 今日计划 (2025-03-10)\n\n## 待办任务\n\n"
              "- [ ] [P1] Write report · 预估 30m\n  - [x] outline\n  - [ ] send\n"
              "\n## 已完成\n\n"
              "- [x] [P2] Call（实际 2m）\n- [x] [P2] Plan（实际 0m / 预估 5m）\n");
}

}  // namespace
}  // namespace orvane
