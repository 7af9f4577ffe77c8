// Task operations: creation rules, editing with absent/null/value fields, reads, the filtered list,
// soft delete with its focus booking, restore and the manual order.
#include <gtest/gtest.h>

#include "db/tests/ops_support_test.h"

namespace orvane {
namespace {

using namespace ops_test;

// Drives the task operations of a new store from creation to manual order and compares their
// answers with the stored rows. Creation, single or in a batch, normalises its input and places
// the task after those not deleted. Edits, soft deletion, restoring and reordering then change
// existing rows, and list_tasks filters what is there. The tests step the clock by hand so that
// timestamps can be predicted, write raw columns for states the operations would refuse or
// normalise, and use triggers to see what remains after a failed write.
TEST(TaskOps, CreateTrimsTheTitleAndRefusesABlankOne) {
    StoreFixture store;
    for (const char* blank : {"", "   ", " \t\n", "\u3000 \u3000"}) {
        CreateTaskInput input;
        input.title = blank;
        input.scheduled_date = "2025-03-10";
        auto created = store.db.create_task(input);
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error(), "任务标题不能为空");
        // Creating with subtasks refuses the same titles, and the count below shows that neither
        // call left a row.
        EXPECT_FALSE(store.db.create_task_with_subtasks(input, {"a"}));
    }
    EXPECT_EQ(count_of(store.db, "SELECT COUNT(*) FROM tasks"), 0);

    // Trimming covers tabs and the ideographic space at both ends, while the two spaces inside the
    // title are kept.
    Task task = make_task(store.db, " \u3000 Buy  milk\t");
    EXPECT_EQ(task.title, "Buy  milk");
    EXPECT_EQ(task.status, "pending");
    EXPECT_FALSE(task.is_focused);
    EXPECT_EQ(task.actual_sec, 0);
    EXPECT_EQ(task.focus_state, "focusing");
    EXPECT_EQ(task.created_at, "2025-03-10T12:00:00+00:00");
    EXPECT_EQ(task.updated_at, task.created_at);
    EXPECT_EQ(task.id.size(), 36u);
}

TEST(TaskOps, CreateNormalisesPriorityAndRecurrence) {
    StoreFixture store;
    struct Case {
        std::optional<std::string> priority, recurrence;
        std::string stored_priority;
        std::optional<std::string> stored_recurrence;
    };
    // Recurrence is trimmed and lowercased before it is matched, and an unknown rule is stored as
    // null. Priority is matched without regard to case but isn't trimmed, so " P1" with its
    // leading space isn't recognised and falls back to P2.
    for (const Case& c : std::vector<Case>{
             {"p1", " Weekly ", "P1", "weekly"},
             {std::nullopt, "monthly", "P2", std::nullopt},
             {" P1", std::nullopt, "P2", std::nullopt},
             {"P3", "DAILY\n", "P3", "daily"},
         }) {
        CreateTaskInput input;
        input.title = "t";
        input.scheduled_date = "2025-03-10";
        input.priority = c.priority;
        input.recurrence = c.recurrence;
        auto task = store.db.create_task(input);
        ASSERT_TRUE(task) << task.error();
        EXPECT_EQ(task->priority, c.stored_priority);
        EXPECT_EQ(task->recurrence, c.stored_recurrence);
    }
}

TEST(TaskOps, NewTasksGoLastAmongTheTasksNotDeleted) {
    StoreFixture store;
    EXPECT_EQ(make_task(store.db, "first").manual_order, 0);
    for (int i = 1; i < 5; ++i) make_task(store.db, "t" + std::to_string(i));
    Task deleted = make_task(store.db, "deleted");
    // The live tasks hold the orders 0 to 4. A deleted task at 9 must not count, so the next one
    // gets 5 and not 10.
    set_columns(store.db, deleted.id, "manual_order = 9, deleted_at = '2025-03-09T00:00:00+00:00'");
    EXPECT_EQ(make_task(store.db, "next").manual_order, 5);
}

TEST(TaskOps, CreateWithSubtasksKeepsTrimmedTitlesInOrder) {
    StoreFixture store;
    CreateTaskInput input;
    input.title = "Release";
    input.scheduled_date = "2025-03-10";
    // Blank titles are dropped before numbering, so " b" becomes "b" with order 1 although it is
    // third in the list.
    auto task = store.db.create_task_with_subtasks(input, {"a", "  ", " b"});
    ASSERT_TRUE(task) << task.error();
    ASSERT_EQ(task->subtasks.size(), 2u);
    EXPECT_EQ(task->subtasks[0].title, "a");
    EXPECT_EQ(task->subtasks[0].sort_order, 0);
    EXPECT_EQ(task->subtasks[1].title, "b");
    EXPECT_EQ(task->subtasks[1].sort_order, 1);
    EXPECT_EQ(task->subtasks[1].created_at, task->created_at);
}

// A create answers with the task it built instead of reading it back, so the answer must be what a
// read of the stored rows gives, for every kind of input.
TEST(TaskOps, CreateAnswersWhatAReadOfTheNewRowsGives) {
    StoreFixture store;
    // With a task already present, the new ones get a manual order above 0, so an answer that left
    // the order at its default would differ from the read.
    make_task(store.db, "already there");
    // This input fills the optional fields, several with values that creation rewrites, such as
    // the title, the priority and the recurrence. The estimate of 0 must come back as 0 and not as
    // absent.
    CreateTaskInput full;
    full.title = "  Ship 发布 \"v2\"\n";
    full.priority = "p0";
    full.estimated_min = 0;
    // The start has milliseconds and the due time has none, so both spellings of a UTC time go
    // through the comparison.
    full.start_at = "2025-03-10T09:00:00.000Z";
    full.due_at = "2025-03-10T18:00:00Z";
    full.notes = "";
    full.scheduled_date = "2025-03-11";
    full.source_app = "codex";
    full.recurrence = " Weekdays ";
    CreateTaskInput bare;
    bare.title = "t";
    bare.scheduled_date = "2025-03-10";
    // The steps mix a blank title, titles that need trimming and two that are equal once trimmed,
    // as the answer must list the same subtasks in the same order as the read.
    const std::vector<std::string> no_steps, steps = {" one ", "", "two \u3000", "one"};
    for (const CreateTaskInput* input : {&full, &bare}) {
        for (const auto* titles : {&no_steps, &steps}) {
            auto created = titles->empty() ? store.db.create_task(*input)
                                           : store.db.create_task_with_subtasks(*input, *titles);
            ASSERT_TRUE(created) << created.error();
            auto read = store.db.get_task_with_subtasks(created->id);
            ASSERT_TRUE(read) << read.error();
            // Whole tasks are compared, subtasks included, so a field added to the task's
            // comparison is covered here without further changes.
            EXPECT_EQ(*created, *read) << input->title << " with " << titles->size() << " steps";
        }
    }
    // The batch has to give the same guarantee, so the fullest input goes through it as well.
    auto batch = store.db.create_tasks_in_batch({TaskCreation{full, steps}});
    ASSERT_TRUE(batch && batch->created.size() == 1u);
    EXPECT_EQ(batch->created[0], *store.db.get_task_with_subtasks(batch->created[0].id));
}

TEST(TaskOps, CreateWithSubtasksLeavesNothingWhenASubtaskFails) {
    StoreFixture store;
    // The task row and subtask "a" precede the failing "b" in the work to be done, and both tables
    // are empty afterwards, so the creation is a single unit.
    fail_when(store.db, "INSERT", "subtasks", "NEW.title = 'b'");
    CreateTaskInput input;
    input.title = "Release";
    input.scheduled_date = "2025-03-10";
    auto task = store.db.create_task_with_subtasks(input, {"a", "b"});
    ASSERT_FALSE(task);
    EXPECT_EQ(task.error(), "create subtask: injected failure");
    EXPECT_EQ(count_of(store.db, "SELECT COUNT(*) FROM tasks"), 0);
    EXPECT_EQ(count_of(store.db, "SELECT COUNT(*) FROM subtasks"), 0);
}

// Builds a batch item with a fixed date and no other options, so that titles and subtasks alone
// decide the outcome of the batch tests.
TaskCreation batch_item(const std::string& title, std::vector<std::string> subtasks = {}) {
    TaskCreation item;
    item.input.title = title;
    item.input.scheduled_date = "2025-03-10";
    item.subtask_titles = std::move(subtasks);
    return item;
}

TEST(TaskOps, BatchCreatesInOrderAndGoesLastLikeSingleCreates) {
    StoreFixture store;
    make_task(store.db, "before");
    Task deleted = make_task(store.db, "deleted");
    // As with single creates, the deleted task at 9 is ignored. The task "before" holds 0, so the
    // batch gets 1, 2 and 3 and the task made afterwards gets 4.
    set_columns(store.db, deleted.id, "manual_order = 9, deleted_at = '2025-03-09T00:00:00+00:00'");
    auto batch = store.db.create_tasks_in_batch(
        {batch_item(" a ", {"s1", " ", "s2"}), batch_item("b"), batch_item("c", {"x"})});
    ASSERT_TRUE(batch) << batch.error();
    // A batch answers at two levels: the call itself can fail, or it succeeds and failure holds
    // the error of the item that stopped it. An empty failure means that the batch ran to its end.
    EXPECT_FALSE(batch->failure);
    ASSERT_EQ(batch->created.size(), 3u);
    EXPECT_EQ(batch->created[0].title, "a");
    ASSERT_EQ(batch->created[0].subtasks.size(), 2u);
    EXPECT_EQ(batch->created[0].subtasks[1].title, "s2");
    EXPECT_EQ(batch->created[2].subtasks.size(), 1u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(batch->created[i].manual_order, static_cast<std::int64_t>(i) + 1);
        auto stored = store.db.get_task_with_subtasks(batch->created[i].id);
        ASSERT_TRUE(stored) << stored.error();
        EXPECT_EQ(*stored, batch->created[i]);
    }
    EXPECT_EQ(make_task(store.db, "after").manual_order, 4);
}

// A failing item is undone alone, subtasks and all; the tasks before it stay, the ones after it are
// not tried.
TEST(TaskOps, BatchStopsAtAFailingItemAndKeepsTheTasksBeforeIt) {
    StoreFixture store;
    {
        // The blank title in the middle stops the batch, yet the call succeeds: it returns "a" as
        // created and puts the error in failure. The item "c" is valid but isn't tried.
        auto batch =
            store.db.create_tasks_in_batch({batch_item("a"), batch_item(" "), batch_item("c")});
        ASSERT_TRUE(batch) << batch.error();
        ASSERT_TRUE(batch->failure);
        EXPECT_EQ(*batch->failure, "任务标题不能为空");
        // The kind is kept along with the text, so a caller can tell bad input from a database
        // error without parsing the message.
        EXPECT_EQ(batch->failure->kind(), ErrorKind::invalid_input);
        ASSERT_EQ(batch->created.size(), 1u);
        EXPECT_EQ(batch->created[0].title, "a");
    }
    fail_when(store.db, "INSERT", "subtasks", "NEW.title = 'boom'");
    // Here the failure comes late: "e" has a valid title and a first subtask "ok", and its second
    // subtask hits the trigger. What was written for "e" has to go, while "d" stays.
    auto batch = store.db.create_tasks_in_batch(
        {batch_item("d", {"ok"}), batch_item("e", {"ok", "boom"}), batch_item("f")});
    ASSERT_TRUE(batch) << batch.error();
    ASSERT_TRUE(batch->failure);
    EXPECT_EQ(*batch->failure, "create subtask: injected failure");
    ASSERT_EQ(batch->created.size(), 1u);
    // The inner query sorts the titles before they are joined. The result spans both batches: "a"
    // from the first and "d" from the second.
    EXPECT_EQ(value_of(store.db,
                       "SELECT group_concat(title, ',') FROM (SELECT title FROM tasks "
                       "ORDER BY manual_order)"),
              "a,d");
    // The one remaining row is the "ok" of "d"; the "ok" of "e" was undone with its task.
    EXPECT_EQ(count_of(store.db, "SELECT COUNT(*) FROM subtasks"), 1);
    // The failed item must not leave a transaction open, or later writes on this connection would
    // end up inside it.
    EXPECT_TRUE(store.db.connection().in_autocommit());
}

TEST(TaskOps, UpdateKeepsClearsOrSetsEachField) {
    StoreFixture store;
    CreateTaskInput input;
    input.title = "Write";
    input.scheduled_date = "2025-03-10";
    input.estimated_min = 30;
    input.notes = "draft";
    input.recurrence = "daily";
    Task task = store.db.create_task(input).value();
    store.clock->advance(std::chrono::seconds{5});

    // Fields that aren't set are kept. The edit still counts as one: updated_at moves on by the
    // five seconds although no value changes.
    UpdateTaskInput keep;
    keep.id = task.id;
    keep.title = std::nullopt;
    auto kept = store.db.update_task(keep);
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(kept->title, "Write");
    EXPECT_EQ(kept->estimated_min, 30);
    EXPECT_EQ(kept->notes, "draft");
    EXPECT_EQ(kept->updated_at, "2025-03-10T12:00:05+00:00");

    UpdateTaskInput change;
    change.id = task.id;
    change.title = "  Rewrite ";
    change.priority = "";
    change.scheduled_date = "";
    // A clearable field has three states: left alone it keeps the stored value, cleared() stores
    // null and set_to() stores the given value. A plain optional could not tell keeping from
    // clearing.
    change.estimated_min = Clearable<std::int64_t>::cleared();
    change.notes = Clearable<std::string>::set_to("");
    // An edit normalises recurrence as creation does, so the unknown rule "yearly" ends as null
    // and replaces the stored "daily".
    change.recurrence = Clearable<std::string>::set_to("yearly");
    auto changed = store.db.update_task(change);
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_EQ(changed->title, "Rewrite");
    EXPECT_EQ(changed->priority, "P2");
    EXPECT_EQ(changed->scheduled_date, "");
    EXPECT_EQ(changed->estimated_min, std::nullopt);
    EXPECT_EQ(changed->notes, "");
    EXPECT_EQ(changed->recurrence, std::nullopt);

    UpdateTaskInput blank;
    blank.id = task.id;
    blank.title = "";
    EXPECT_EQ(store.db.update_task(blank).error(), "任务标题不能为空");
    // The refused edit leaves the stored title as it was.
    EXPECT_EQ(read(store.db, task.id).title, "Rewrite");

    UpdateTaskInput missing;
    missing.id = "nope";
    // This is the title that was just refused, yet the error names the missing task, so an edit
    // looks up the task before it checks the title. Adding a subtask does it the other way round.
    missing.title = "";
    EXPECT_EQ(store.db.update_task(missing).error(),
              "task not found (nope): Query returned no rows");
}

TEST(TaskOps, AFailedReadIsNotReportedAsNotFound) {
    StoreFixture store;
    Task task = make_task(store.db, "t");
    // A fraction in a column read as an integer makes the row unreadable while it still exists,
    // which sets a failed read apart from a missing row.
    set_columns(store.db, task.id, "estimated_min = 1.5");
    auto read = store.db.get_task_with_subtasks(task.id);
    ASSERT_FALSE(read);
    // Finding the prefix at position 0 tests how the message starts and leaves the database's own
    // wording open.
    EXPECT_EQ(read.error().rfind("read task (" + task.id + "): ", 0), 0u) << read.error();
    EXPECT_EQ(read.error().find("not found"), std::string::npos);
    // One unreadable row makes the whole list fail; it isn't skipped silently.
    EXPECT_EQ(store.db.list_tasks({}).error().rfind("read task row: ", 0), 0u);
}

TEST(TaskOps, ListFiltersInMemory) {
    StoreFixture store;
    Task milk = make_task(store.db, "buy milk today", "2025-01-02");
    // The date is written without zeros on purpose. Dates are compared as text, so the filter for
    // 2025-01-02 doesn't find this task.
    Task apples = make_task(store.db, "Äpfel kaufen", "2025-1-2");
    Task notes = make_task(store.db, "call", "2025-01-02");
    UpdateTaskInput with_notes;
    with_notes.id = notes.id;
    // The word stands in the notes but not in the title "call". The search for "MILK" below
    // doesn't return this task, so notes aren't searched.
    with_notes.notes = Clearable<std::string>::set_to("milk");
    ASSERT_TRUE(store.db.update_task(with_notes));
    Task done = make_task(store.db, "done", "2025-01-02");
    // The raw lowercase priority shows that the filter "P1" ignores the case of the stored value
    // too.
    set_columns(store.db, done.id, "status = 'completed', priority = 'p1'");
    Task deleted = make_task(store.db, "milk gone", "2025-01-02");
    ASSERT_TRUE(store.db.soft_delete_task(deleted.id));
    ASSERT_TRUE(store.db.add_subtask(milk.id, "bottle"));

    // Reduces a list to its titles in the order returned, so each expectation checks the filter
    // and the sorting together.
    auto titles = [&](const TaskFilter& filter) {
        std::vector<std::string> out;
        auto tasks = store.db.list_tasks(filter);
        EXPECT_TRUE(tasks) << (tasks ? "" : tasks.error());
        for (const Task& task : tasks.value_or(std::vector<Task>{})) out.push_back(task.title);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(titles({}), (V{"buy milk today", "Äpfel kaufen", "call", "done"}));
    // The status filter is trimmed and compared without regard to case.
    EXPECT_EQ(titles({.status = " PENDING "}), (V{"buy milk today", "Äpfel kaufen", "call"}));
    EXPECT_EQ(titles({.q = "MILK"}), (V{"buy milk today"}));
    // Ignoring case has to work beyond ASCII: "äPFEL" finds "Äpfel". SQLite's built-in LIKE folds
    // ASCII letters alone by default.
    EXPECT_EQ(titles({.q = "äPFEL"}), (V{"Äpfel kaufen"}));
    // A search text of spaces counts as no search, so the date alone decides here.
    EXPECT_EQ(titles({.date = "2025-01-02", .q = "  "}), (V{"buy milk today", "call", "done"}));
    EXPECT_EQ(titles({.priority = "P1"}), (V{"done"}));
    EXPECT_EQ(titles({.q = "milk", .include_deleted = true}), (V{"buy milk today", "milk gone"}));
    // The list loads subtasks as well; the first task is the one that was given "bottle".
    EXPECT_EQ(store.db.list_tasks({}).value()[0].subtasks.size(), 1u);
}

TEST(TaskOps, SoftDeleteBooksTheRunningTimeAndEndsFocus) {
    StoreFixture store;
    Task running = make_task(store.db, "running");
    // The timer runs from 11:58:30 to the store's 12:00:00, which makes 90 seconds to book.
    run_focus(store.db, running.id, "2025-03-10T11:58:30+00:00");
    set_columns(store.db, running.id, "focus_state = 'waiting', attention_message = 'ci'");
    Task paused = make_task(store.db, "paused");
    // This task is in focus but has no start time, so there is nothing to book: it keeps its 7
    // seconds and just leaves focus.
    set_columns(store.db, paused.id, "is_focused = 1, actual_sec = 7");

    ASSERT_TRUE(store.db.soft_delete_task(running.id));
    ASSERT_TRUE(store.db.soft_delete_task(paused.id));
    Task a = read(store.db, running.id);
    EXPECT_EQ(a.actual_sec, 90);
    EXPECT_FALSE(a.is_focused);
    EXPECT_EQ(a.focus_started_at, std::nullopt);
    // Deleting ends the focus but keeps the focus state and the attention message, whereas
    // completing a task resets both.
    EXPECT_EQ(a.focus_state, "waiting");
    EXPECT_EQ(a.attention_message, "ci");
    EXPECT_EQ(a.deleted_at, "2025-03-10T12:00:00+00:00");
    Task b = read(store.db, paused.id);
    EXPECT_EQ(b.actual_sec, 7);
    EXPECT_FALSE(b.is_focused);
    // The day's log holds the 90 seconds of the running task and nothing from the paused one.
    EXPECT_EQ(focus_logs(store.db), (Logs{{"2025-03-10", 90}}));
    EXPECT_EQ(store.db.soft_delete_task("nope").error(),
              "task not found (nope): Query returned no rows");
}

TEST(TaskOps, RestoreTakesATaskOutOfTheTrash) {
    StoreFixture store;
    Task task = make_task(store.db, "t");
    ASSERT_TRUE(store.db.soft_delete_task(task.id));
    store.clock->advance(std::chrono::seconds{1});
    auto restored = store.db.restore_task(task.id);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(restored->deleted_at, std::nullopt);
    EXPECT_EQ(restored->updated_at, "2025-03-10T12:00:01+00:00");

    Task again = *restored;
    store.clock->advance(std::chrono::seconds{1});
    // Restoring a task that isn't in the trash succeeds and still moves updated_at. That field is
    // copied over before the comparison, so the remaining fields must be equal.
    Task twice = store.db.restore_task(task.id).value();
    again.updated_at = twice.updated_at;
    EXPECT_EQ(twice, again);
    EXPECT_EQ(store.db.restore_task("nope").error(),
              "task not found (nope): Query returned no rows");
}

TEST(TaskOps, ReorderNumbersTheListedTasks) {
    StoreFixture store;
    Task a = make_task(store.db, "a");
    // The clock steps give the three tasks different creation times, which the check of equal
    // orders below depends on.
    store.clock->advance(std::chrono::seconds{1});
    Task b = make_task(store.db, "b");
    store.clock->advance(std::chrono::seconds{1});
    Task c = make_task(store.db, "c");
    // The order is the place in the list, and an unknown id uses up its place without an error. So
    // b gets 0 and a gets 2, while c isn't listed and keeps its 2.
    ASSERT_TRUE(store.db.reorder_tasks({b.id, "X", a.id}));
    EXPECT_EQ(read(store.db, b.id).manual_order, 0);
    EXPECT_EQ(read(store.db, a.id).manual_order, 2);
    EXPECT_EQ(read(store.db, c.id).manual_order, 2);
    // Equal orders fall back to creation time.
    std::vector<std::string> titles;
    auto listed = store.db.list_tasks({}).value();
    for (const Task& task : listed) titles.push_back(task.title);
    // Tasks a and c both hold 2, and a comes first because it was created earlier.
    EXPECT_EQ(titles, (std::vector<std::string>{"b", "a", "c"}));

    // In the next call c is set to 0 first and a then fails on 1. Task c must be back at 2
    // afterwards, so a reorder applies completely or not at all.
    fail_when(store.db, "UPDATE", "tasks", "NEW.manual_order = 1");
    EXPECT_EQ(store.db.reorder_tasks({c.id, a.id}).error(), "reorder task: injected failure");
    EXPECT_EQ(read(store.db, c.id).manual_order, 2);
}

}  // namespace
}  // namespace orvane
