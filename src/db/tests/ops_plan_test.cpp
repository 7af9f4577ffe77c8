// The day plan: which list of the snapshot a task lands in, the three deferral modes and the
// rollover actions.
#include <gtest/gtest.h>

#include "db/tests/ops_support_test.h"

namespace orvane {
namespace {

using namespace ops_test;

// Reduces a list to its titles in the given order, so each comparison below checks the sorting as
// well as the membership.
std::vector<std::string> titles(const std::vector<Task>& tasks) {
    std::vector<std::string> out;
    for (const Task& task : tasks) out.push_back(task.title);
    return out;
}

using V = std::vector<std::string>;

// An earlier day's pending task goes to today if its due time falls on or after the logical day in
// local time, and to rollover otherwise. Completed tasks show up on their own day but not in the
// other two lists.
TEST(PlanOps, SnapshotSortsTasksIntoTodayRolloverAndUpcoming) {
    StoreFixture store;
    auto task_on = [&](const std::string& title, const std::string& date,
                       const std::string& columns = "") {
        Task task = make_task(store.db, title, date);
        if (!columns.empty()) set_columns(store.db, task.id, columns);
        // Each task is made one second after the last, so the creation order is clear wherever the
        // sorting falls back on it.
        store.clock->advance(std::chrono::seconds{1});
        return task;
    };
    task_on("today", "2025-03-10");
    task_on("done today", "2025-03-10", "status = 'completed'");
    // Neither this task nor the deleted one below may appear in any list, although both are
    // planned for the day itself.
    task_on("abandoned today", "2025-03-10", "status = 'abandoned'");
    task_on("deleted today", "2025-03-10", "deleted_at = '2025-03-10T01:00:00+00:00'");
    task_on("old", "2025-03-09");
    // A due time that cannot be read counts as none, so the task rolls over like one without a due
    // time.
    task_on("old bad due", "2025-03-09", "due_at = 'soon'");
    // In Berlin, one hour ahead in winter, this is 23:59:59 on the 9th: the last second that still
    // makes the task overdue on the 10th.
    task_on("old overdue", "2025-03-08", "due_at = '2025-03-09T22:59:59Z'");
    // 23:30 UTC on the 9th is already the 10th in Berlin.
    task_on("old due tonight", "2025-03-09", "due_at = '2025-03-09T23:30:00Z'");
    task_on("old due later", "2025-03-01", "due_at = '2025-03-12T08:00:00+01:00'");
    task_on("old done", "2025-03-09", "status = 'completed'");
    // One day past the window, which ends on the 17th, so this task must be missing from the
    // upcoming list.
    Task eighth = task_on("in 8 days", "2025-03-18");
    task_on("in 7 days", "2025-03-17");
    task_on("tomorrow", "2025-03-11");
    task_on("tomorrow done", "2025-03-11", "status = 'completed'");
    // Made after the other task of that day, it still comes first because of its lower manual
    // order.
    Task first = task_on("tomorrow first", "2025-03-11", "manual_order = -1");
    ASSERT_TRUE(store.db.add_subtask(first.id, "step"));
    (void)eighth;
    exec(store.db, "INSERT INTO daily_focus_logs VALUES ('2025-03-10', 321, 'x')");

    auto snapshot = store.db.get_snapshot("2025-03-10");
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_EQ(snapshot->logical_today, "2025-03-10");
    // Four tasks from three different days stand here in the order they were made, so the
    // scheduled day does not group this list.
    EXPECT_EQ(titles(snapshot->today_tasks),
              (V{"today", "done today", "old due tonight", "old due later"}));
    EXPECT_EQ(titles(snapshot->rollover_tasks), (V{"old", "old bad due", "old overdue"}));
    // The task in 7 days was made before tomorrow's yet comes after it: the date decides first,
    // and the manual order within a day.
    EXPECT_EQ(titles(snapshot->upcoming_tasks), (V{"tomorrow first", "tomorrow", "in 7 days"}));
    EXPECT_EQ(snapshot->upcoming_tasks[0].subtasks.size(), 1u);
    EXPECT_EQ(snapshot->today_focused_sec, 321);
    EXPECT_EQ(snapshot->settings, settings_default());
    EXPECT_EQ(snapshot->backup_status.db_path, store.db.db_path().string());

    // The window runs to the 7th day after, across a month end; a day that is not a date gives
    // no upcoming tasks and no error.
    task_on("march 4", "2025-03-04");
    task_on("march 5", "2025-03-05");
    // Seven days after 25 February 2025 is 4 March, as that February has 28 days. The task on the
    // 5th is just outside, and the one on 1 March appears here although it was today's in the
    // earlier snapshot.
    EXPECT_EQ(titles(store.db.get_snapshot("2025-02-25").value().upcoming_tasks),
              (V{"old due later", "march 4"}));
    auto odd = store.db.get_snapshot("10.03.2025");
    ASSERT_TRUE(odd) << odd.error();
    EXPECT_TRUE(odd->upcoming_tasks.empty());
}

// The plan reads only its own tasks' subtasks, yet each task carries exactly the subtasks it has,
// in their order, while tasks outside the plan (later days, the trash) hold subtasks too.
TEST(PlanOps, SnapshotTasksCarryTheirOwnSubtasks) {
    StoreFixture store;
    auto with_steps = [&](const std::string& title, const std::string& date, int steps,
                          const std::string& columns = "") {
        // The steps are added before the extra columns are set, so a task can go to the trash with
        // its steps already in place.
        Task task = make_task(store.db, title, date);
        for (int k = 0; k < steps; ++k) {
            EXPECT_TRUE(store.db.add_subtask(task.id, title + " step " + std::to_string(k)));
        }
        if (!columns.empty()) set_columns(store.db, task.id, columns);
        store.clock->advance(std::chrono::seconds{1});
        return task;
    };
    with_steps("today", "2025-03-10", 3);
    with_steps("today bare", "2025-03-10", 0);
    with_steps("old", "2025-03-02", 2);
    with_steps("tomorrow", "2025-03-11", 1);
    with_steps("next month", "2025-04-10", 4);
    with_steps("trashed", "2025-03-10", 2, "deleted_at = '2025-03-10T01:00:00+00:00'");

    auto snapshot = store.db.get_snapshot("2025-03-10");
    ASSERT_TRUE(snapshot) << snapshot.error();
    std::size_t seen = 0;
    for (const auto* list :
         {&snapshot->today_tasks, &snapshot->rollover_tasks, &snapshot->upcoming_tasks}) {
        for (const Task& task : *list) {
            // The single-task read serves as the reference, so a subtask attached to the wrong
            // task or in another order would show.
            EXPECT_EQ(task.subtasks, store.db.get_task_with_subtasks(task.id).value().subtasks)
                << task.title;
            seen += task.subtasks.size();
        }
    }
    // 3 for today, 2 for the old task and 1 for tomorrow make 6. The count keeps the loop above
    // from passing on empty lists, and the 6 steps of the tasks outside the plan must not be in
    // it.
    EXPECT_EQ(seen, 6u);
}

TEST(PlanOps, DeferModesAreMatchedExactly) {
    StoreFixture store;
    Task task = make_task(store.db, "t", "2025-03-08");
    // Unlike the focus state words, modes are neither trimmed nor lower-cased, and the error
    // repeats the text exactly as given.
    for (const char* mode : {"Today", " today", "tomorrow ", ""}) {
        auto deferred = store.db.defer_task(task.id, mode, "2025-03-10");
        ASSERT_FALSE(deferred);
        EXPECT_EQ(deferred.error(), std::string("unknown defer mode: ") + mode);
    }
    // Here the task is looked up before the mode is judged: "Today" is a bad mode as well, but the
    // missing task is what gets reported.
    EXPECT_EQ(store.db.defer_task("missing", "Today", "2025-03-10").error(),
              "task not found (missing): Query returned no rows");
    EXPECT_EQ(read(store.db, task.id), task);

    // Deferring to today moves the scheduled day and leaves the due time as it was.
    Task today = store.db.defer_task(task.id, "today", "2025-03-10").value();
    EXPECT_EQ(today.scheduled_date, "2025-03-10");
    EXPECT_EQ(today.due_at, task.due_at);
}

TEST(PlanOps, DeferByAnHourMovesTheLaterOfDueAndNow) {
    StoreFixture store;
    struct Case {
        std::optional<std::string> due;
        const char* new_due;
    };
    // With the clock at 12:00 UTC, a due time of 16:00+02:00 is 14:00 UTC and still ahead, so it
    // becomes 15:00. A missing, unreadable or past one counts from now and gives 13:00. The result
    // is written in UTC, whatever the offset was.
    for (const Case& c : std::vector<Case>{
             {"2025-03-10T16:00:00+02:00", "2025-03-10T15:00:00+00:00"},
             {std::nullopt, "2025-03-10T13:00:00+00:00"},
             {"later", "2025-03-10T13:00:00+00:00"},
             {"2025-03-10T11:00:00Z", "2025-03-10T13:00:00+00:00"},
         }) {
        Task task = make_task(store.db, "t", "2025-03-08");
        if (c.due) set_columns(store.db, task.id, "due_at = '" + *c.due + "'");
        Task deferred = store.db.defer_task(task.id, "+1h", "2025-03-10").value();
        EXPECT_EQ(deferred.due_at, c.new_due) << c.due.value_or("none");
        // The task also moves from the 8th to the logical day, so it does not stay behind in the
        // rollover list.
        EXPECT_EQ(deferred.scheduled_date, "2025-03-10");
    }
    Task other = make_task(store.db, "t", "2025-03-08");
    // A second spelling of the same mode, with the same result.
    EXPECT_EQ(store.db.defer_task(other.id, "plus_1h", "2025-03-10").value().due_at,
              "2025-03-10T13:00:00+00:00");
}

// The new day is counted from the logical day passed in, 28 February, and not from the clock,
// which stands at 10 March. Start and due each move by one day and keep their own offset.
TEST(PlanOps, DeferToTomorrowMovesTimesByADayAndEndsFocus) {
    StoreFixture store;
    Task task = make_task(store.db, "t", "2025-02-28");
    set_columns(store.db, task.id,
                "start_at = '2025-02-28T09:00:00+08:00', due_at = '2025-02-28T10:00:00Z', "
                "focus_state = 'waiting', actual_sec = 10");
    run_focus(store.db, task.id, "2025-03-10T11:59:00+00:00");
    Task deferred = store.db.defer_task(task.id, "tomorrow", "2025-02-28").value();
    EXPECT_EQ(deferred.scheduled_date, "2025-03-01");
    EXPECT_EQ(deferred.start_at, "2025-03-01T09:00:00+08:00");
    EXPECT_EQ(deferred.due_at, "2025-03-01T10:00:00+00:00");
    EXPECT_FALSE(deferred.is_focused);
    EXPECT_EQ(deferred.focus_started_at, std::nullopt);
    // The deferral books the running minute before it ends focus: 10 s from before plus 60 s make
    // 70. The log puts the 60 s on the clock's day, the 10th, not on the logical day.
    EXPECT_EQ(deferred.actual_sec, 70);
    EXPECT_EQ(deferred.focus_state, "waiting");
    EXPECT_EQ(focus_logs(store.db), (Logs{{"2025-03-10", 60}}));

    set_columns(store.db, task.id, "start_at = 'soon'");
    // A start that cannot be read cannot be moved by a day, so it is cleared and the deferral
    // still succeeds.
    EXPECT_EQ(store.db.defer_task(task.id, "tomorrow", "2025-03-01").value().start_at,
              std::nullopt);
}

// Every date the text form can write keeps its value, however far it lies from now.
TEST(PlanOps, FarOffDatesKeepTheirValueThroughDeferralAndTheDayLists) {
    StoreFixture store;
    struct Case {
        const char* start;
        const char* due;
        const char* deferred_start;
        const char* deferred_due;
    };
    // A 64-bit count of nanoseconds from 1970 reaches only from 1677 to 2262, so these years would
    // overflow it. The last due time, moved to 9999-12-31T23:59:59 at -12:00, even lies in the
    // year 10000 in UTC; its offset and all nine decimals must survive.
    for (const Case& c : std::vector<Case>{
             {"2500-01-01T09:00:00+08:00", "1600-01-01T10:00:00Z", "2500-01-02T09:00:00+08:00",
              "1600-01-02T10:00:00+00:00"},
             {"0001-01-01T00:00:00Z", "9999-12-30T23:59:59.123456789-12:00",
              "0001-01-02T00:00:00+00:00", "9999-12-31T23:59:59.123456789-12:00"},
         }) {
        Task task = make_task(store.db, "t", "2025-03-10");
        set_columns(store.db, task.id,
                    std::string("start_at = '") + c.start + "', due_at = '" + c.due + "'");
        Task deferred = store.db.defer_task(task.id, "tomorrow", "2025-03-10").value();
        EXPECT_EQ(deferred.start_at, c.deferred_start);
        EXPECT_EQ(deferred.due_at, c.deferred_due);
    }

    // An hour later than a due time in 2500, not an hour from now.
    Task later = make_task(store.db, "t", "2025-03-08");
    set_columns(store.db, later.id, "due_at = '2500-06-01T10:00:00Z'");
    EXPECT_EQ(store.db.defer_task(later.id, "+1h", "2025-03-10").value().due_at,
              "2500-06-01T11:00:00+00:00");

    // A task of an earlier day that is due in 2500 is still today's; one due in 1600 rolls over.
    StoreFixture lists;
    // These tasks get a store of their own, because the ones deferred above would turn up in the
    // same day lists.
    Task future = make_task(lists.db, "due in 2500", "2025-03-09");
    set_columns(lists.db, future.id, "due_at = '2500-01-01T00:00:00Z'");
    Task past = make_task(lists.db, "due in 1600", "2025-03-09");
    set_columns(lists.db, past.id, "due_at = '1600-01-01T00:00:00Z'");
    auto snapshot = lists.db.get_snapshot("2025-03-10");
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_EQ(titles(snapshot->today_tasks), (V{"due in 2500"}));
    EXPECT_EQ(titles(snapshot->rollover_tasks), (V{"due in 1600"}));
}

// A clock far in the future books focus time and makes recurrence copies like any other day.
TEST(PlanOps, FarOffClockBooksFocusAndCopiesRecurringTasks) {
    StoreFixture store("2500-01-01T10:00:00Z");
    Task task = make_task(store.db, "t", "2500-01-01");
    // The start, 09:00+01:00, is 08:00 in UTC. The copy for the next day is expected at that same
    // instant of the day, written in UTC.
    set_columns(store.db, task.id, "recurrence = 'daily', start_at = '2500-01-01T09:00:00+01:00'");
    run_focus(store.db, task.id, "2500-01-01T09:00:00Z");
    // Completing does both jobs at once: it books 09:00 to 10:00 as 3600 s and makes the next copy
    // of the daily task.
    Task done = store.db.toggle_complete(task.id).value();
    EXPECT_EQ(done.actual_sec, 3600);
    EXPECT_EQ(focus_logs(store.db), (Logs{{"2500-01-01", 3600}}));
    // The store holds just the task and its copy, so excluding the known id leaves the copy.
    EXPECT_EQ(value_of(store.db, "SELECT start_at FROM tasks WHERE id <> '" + task.id + "'"),
              "2500-01-02T08:00:00+00:00");
}

// Tomorrow is computed from the given day, so a text that is not a date must stop the deferral;
// the clock's day is not used in its place.
TEST(PlanOps, DeferToTomorrowNeedsARealLogicalToday) {
    StoreFixture store;
    Task task = make_task(store.db, "t");
    struct Case {
        const char* today;
        const char* cause;
    };
    // The cause tells the kinds of bad text apart: 30 February has the right form but does not
    // exist, "2025-02" and the empty text end too early, and the last one has a character left
    // over.
    for (const Case& c : std::vector<Case>{{"2025-02-30", "input is out of range"},
                                           {"28.02.2025", "input contains invalid characters"},
                                           {"2025-02", "premature end of input"},
                                           {"", "premature end of input"},
                                           {"2025-02-28x", "trailing input"}}) {
        auto deferred = store.db.defer_task(task.id, "tomorrow", c.today);
        ASSERT_FALSE(deferred);
        EXPECT_EQ(deferred.error(), std::string("invalid logical_today: ") + c.cause) << c.today;
    }
    EXPECT_EQ(read(store.db, task.id), task);
}

TEST(PlanOps, RolloverActsOnPendingTasksOnly) {
    StoreFixture store;
    Task old = make_task(store.db, "old", "2025-03-08");
    Task focused = make_task(store.db, "focused", "2025-03-08");
    Task done = make_task(store.db, "done", "2025-03-08");
    set_columns(store.db, done.id, "status = 'completed'");
    // Read again after the status was written by hand; the copy from creation would still say
    // pending and spoil the comparison below.
    done = read(store.db, done.id);
    set_columns(store.db, focused.id, "actual_sec = 12");
    run_focus(store.db, focused.id, "2025-03-10T11:00:00+00:00");

    // An empty list is a success with nothing to do. The action word is checked even then, and its
    // case matters, as the next call shows.
    EXPECT_TRUE(store.db.rollover_tasks("move_all", {}, "2025-03-10"));
    EXPECT_EQ(store.db.rollover_tasks("Move_all", {}, "2025-03-10").error(),
              "unknown rollover action: Move_all");
    // The completed task and the unknown id are skipped without an error, so a list that has gone
    // stale still moves the tasks that remain pending.
    ASSERT_TRUE(store.db.rollover_tasks("move_all", {old.id, done.id, "missing"}, "2025-03-10"));
    EXPECT_EQ(read(store.db, old.id).scheduled_date, "2025-03-10");
    EXPECT_EQ(read(store.db, done.id), done);

    ASSERT_TRUE(store.db.rollover_tasks("abandon_all", {focused.id, done.id}, "2025-03-10"));
    Task abandoned = read(store.db, focused.id);
    EXPECT_EQ(abandoned.status, "abandoned");
    EXPECT_FALSE(abandoned.is_focused);
    EXPECT_EQ(abandoned.focus_started_at, std::nullopt);
    // Abandoning ends focus without booking the open interval: the timer has run since 11:00, yet
    // the total stays at 12 s and does not become 3612.
    EXPECT_EQ(abandoned.actual_sec, 12);
    EXPECT_EQ(read(store.db, done.id).status, "completed");
}

TEST(PlanOps, RolloverIsAllOrNothing) {
    StoreFixture store;
    Task a = make_task(store.db, "a", "2025-03-08");
    Task b = make_task(store.db, "b", "2025-03-08");
    // The condition fits any update of the second task, so it makes both rollover actions fail in
    // turn.
    fail_when(store.db, "UPDATE", "tasks", "NEW.title = 'b'");
    EXPECT_EQ(store.db.rollover_tasks("abandon_all", {a.id, b.id}, "2025-03-10").error(),
              "rollover abandon_all: injected failure");
    EXPECT_EQ(store.db.rollover_tasks("move_all", {a.id, b.id}, "2025-03-10").error(),
              "rollover move_all: injected failure");
    // One look after both failures is enough: had either action kept its change to the first task,
    // the status, the day or another field would differ.
    EXPECT_EQ(read(store.db, a.id), a);
}

}  // namespace
}  // namespace orvane
