// Subtask operations: adding at the end, deleting, toggling with the task following its checklist,
// and reordering within one task.
#include <gtest/gtest.h>

#include "db/tests/ops_support_test.h"

namespace orvane {
namespace {

using namespace ops_test;

// Runs the subtask operations against a new store and reads the task back to see what each one did
// to the row, its siblings and the task. Toggling has the widest reach: it flips the subtask, then
// sets the task's status from the whole checklist, and completing a task this way also books focus
// time and makes the next copy of a recurring one. The raw SQL helpers set up states that the
// operations themselves would not leave, and triggers show that a failed step takes the earlier
// ones back.
TEST(SubtaskOps, AddPutsTheSubtaskLast) {
    StoreFixture store;
    Task task = make_task(store.db, "t");
    // Both arguments are wrong here and the title is the one reported, so the title is checked
    // before the task is looked up. The ideographic space U+3000 counts as blank.
    EXPECT_EQ(store.db.add_subtask("wrong", " \u3000 ").error(), "子任务标题不能为空");
    EXPECT_EQ(store.db.add_subtask("wrong", "a").error(),
              "task not found (wrong): Query returned no rows");

    store.clock->advance(std::chrono::seconds{3});
    Subtask first = store.db.add_subtask(task.id, "  first ").value();
    EXPECT_EQ(first.title, "first");
    EXPECT_EQ(first.sort_order, 0);
    EXPECT_EQ(first.task_id, task.id);
    EXPECT_FALSE(first.completed);
    EXPECT_EQ(first.created_at, "2025-03-10T12:00:03+00:00");
    Subtask second = store.db.add_subtask(task.id, "second").value();
    Subtask third = store.db.add_subtask(task.id, "third").value();
    // The gap tells the highest order plus one from a plain count: with three subtasks and a
    // highest order of 5, the fourth gets 6, not 3.
    exec(store.db, "UPDATE subtasks SET sort_order = 5 WHERE id = '" + third.id + "'");
    EXPECT_EQ(store.db.add_subtask(task.id, "fourth").value().sort_order, 6);
    // The clock moved three seconds before the first subtask was added, so an unchanged updated_at
    // means that adding subtasks doesn't touch the task row.
    EXPECT_EQ(read(store.db, task.id).updated_at, task.updated_at);

    // A task in the trash can still get subtasks.
    ASSERT_TRUE(store.db.soft_delete_task(task.id));
    EXPECT_TRUE(store.db.add_subtask(task.id, "later"));
    (void)second;
}

TEST(SubtaskOps, TheTaskFollowsItsChecklist) {
    struct Case {
        const char* what;
        bool setting;
        const char* status;
        std::vector<bool> completed;  // the subtasks before the toggle
        std::size_t toggled;
        const char* status_after;
    };
    // The status follows the checklist as it stands after the toggle, not the direction of the
    // toggle. With two open subtasks under a completed task, checking one leaves the other open,
    // so the task goes back to pending although something was checked.
    for (const Case& c : std::vector<Case>{
             {"last open one checked", true, "pending", {true, false}, 1, "completed"},
             {"one unchecked", true, "completed", {true, true}, 0, "pending"},
             {"one of two open checked", true, "completed", {false, false}, 0, "pending"},
             {"setting off", false, "pending", {true, false}, 1, "pending"},
             {"abandoned never follows", true, "abandoned", {false}, 0, "abandoned"},
             {"abandoned unchecked", true, "abandoned", {true}, 0, "abandoned"},
         }) {
        SCOPED_TRACE(c.what);
        StoreFixture store;
        set_auto_complete(store.db, c.setting);
        Task task = make_task(store.db, "t");
        std::vector<Subtask> subtasks;
        for (bool done : c.completed) {
            subtasks.push_back(store.db.add_subtask(task.id, "s").value());
            store.clock->advance(std::chrono::seconds{1});
            // The starting marks are written raw, because toggle_subtask would already apply the
            // rule under test during the setup.
            if (done)
                exec(store.db,
                     "UPDATE subtasks SET completed = 1 WHERE id = '" + subtasks.back().id + "'");
        }
        // The status is set last and raw, so it may contradict the checklist, as the case of a
        // completed task with two open subtasks needs.
        set_columns(store.db, task.id, std::string("status = '") + c.status + "'");
        auto toggled = store.db.toggle_subtask(subtasks[c.toggled].id);
        ASSERT_TRUE(toggled) << toggled.error();
        // The subtask itself flips in each case, even when the setting is off or the task is
        // abandoned.
        EXPECT_EQ(toggled->completed, !c.completed[c.toggled]);
        EXPECT_EQ(read(store.db, task.id).status, c.status_after);
    }
}

TEST(SubtaskOps, CheckingTheLastSubtaskOfARecurringTaskMakesItsNextCopy) {
    StoreFixture store;
    CreateTaskInput input;
    input.title = "daily review";
    input.scheduled_date = "2025-03-10";
    input.recurrence = "daily";
    Task task = store.db.create_task(input).value();
    Subtask only = store.db.add_subtask(task.id, "inbox").value();
    run_focus(store.db, task.id, "2025-03-10T11:59:00+00:00");
    // Checking the one subtask completes the task with the same effects as toggle_complete: the 60
    // seconds since 11:59:00 are booked and a copy is made for the next day.
    ASSERT_TRUE(store.db.toggle_subtask(only.id));

    Task done = read(store.db, task.id);
    EXPECT_EQ(done.status, "completed");
    EXPECT_EQ(done.actual_sec, 60);
    // The original stays on 2025-03-10, so the single task found on the next day is the copy.
    auto tomorrow = store.db.list_tasks({.date = "2025-03-11"}).value();
    ASSERT_EQ(tomorrow.size(), 1u);
    ASSERT_EQ(tomorrow[0].subtasks.size(), 1u);
    EXPECT_FALSE(tomorrow[0].subtasks[0].completed);
    EXPECT_EQ(focus_logs(store.db), (Logs{{"2025-03-10", 60}}));
}

TEST(SubtaskOps, UnreadableSettingsCountAsTheRuleOn) {
    StoreFixture store;
    Task task = make_task(store.db, "t");
    Subtask only = store.db.add_subtask(task.id, "only").value();
    // The settings row is written raw because save_settings stores a full record. An object
    // without the expected fields can't be read as settings, and the rule then counts as switched
    // on.
    exec(store.db, "INSERT INTO settings (key, value) VALUES ('app_settings', '{}')");
    ASSERT_TRUE(store.db.toggle_subtask(only.id));
    EXPECT_EQ(read(store.db, task.id).status, "completed");
    // The fallback holds in both directions: unchecking the subtask reopens the task.
    ASSERT_TRUE(store.db.toggle_subtask(only.id));
    EXPECT_EQ(read(store.db, task.id).status, "pending");
}

TEST(SubtaskOps, ToggleFailuresChangeNothing) {
    StoreFixture store;
    EXPECT_EQ(store.db.toggle_subtask("missing").error(),
              "subtask not found: Query returned no rows");

    Task task = make_task(store.db, "t");
    Subtask only = store.db.add_subtask(task.id, "only").value();
    // The trigger hits the change of the task, not that of the subtask. Since the subtask reads as
    // open afterwards, both changes stand or fall together.
    fail_when(store.db, "UPDATE", "tasks", "NEW.status = 'completed'");
    EXPECT_EQ(store.db.toggle_subtask(only.id).error(), "complete task: injected failure");
    EXPECT_FALSE(read(store.db, task.id).subtasks[0].completed);
    EXPECT_EQ(read(store.db, task.id).status, "pending");
}

TEST(SubtaskOps, ReorderAndDeleteWithinOneTask) {
    StoreFixture store;
    Task task = make_task(store.db, "t");
    Task other = make_task(store.db, "other");
    Subtask a = store.db.add_subtask(task.id, "a").value();
    Subtask b = store.db.add_subtask(task.id, "b").value();
    Subtask foreign = store.db.add_subtask(other.id, "foreign").value();
    // Positions come from the place in the list, and an id of another task uses one up without
    // being changed. So b gets 0, a gets 2, and the foreign subtask keeps the 0 it has in its own
    // task.
    ASSERT_TRUE(store.db.reorder_subtasks(task.id, {b.id, foreign.id, a.id}));
    Task after = read(store.db, task.id);
    EXPECT_EQ(after.subtasks[0].title, "b");
    EXPECT_EQ(after.subtasks[0].sort_order, 0);
    EXPECT_EQ(after.subtasks[1].sort_order, 2);
    EXPECT_EQ(read(store.db, other.id).subtasks[0].sort_order, 0);

    // In the next call a is moved to 0 first and b then fails on 1. The move of a must be undone
    // as well, which the order 2 read at the end confirms.
    fail_when(store.db, "UPDATE", "subtasks", "NEW.sort_order = 1");
    EXPECT_EQ(store.db.reorder_subtasks(task.id, {a.id, b.id}).error(),
              "reorder subtask " + b.id + ": injected failure");
    EXPECT_EQ(read(store.db, task.id).subtasks[0].title, "b");

    // Deleting an id that doesn't exist counts as success, unlike toggling one.
    EXPECT_TRUE(store.db.delete_subtask("missing"));
    ASSERT_TRUE(store.db.delete_subtask(b.id));
    EXPECT_EQ(read(store.db, task.id).subtasks.size(), 1u);
    // Deleting doesn't close the gap: a keeps its order 2 although it is now the one subtask left.
    EXPECT_EQ(read(store.db, task.id).subtasks[0].sort_order, 2);
}

}  // namespace
}  // namespace orvane
