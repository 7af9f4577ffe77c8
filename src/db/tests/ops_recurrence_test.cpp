// Completion and reopening, the next occurrence of a recurring task with fresh subtasks, and the
// idempotent completion setter.
#include <gtest/gtest.h>

#include "db/tests/ops_support_test.h"
#include "db/text_rules.h"

namespace orvane {
namespace {

using namespace ops_test;

// Completes recurring tasks in a new store and checks which pending copies appear, with which
// dates, times and subtasks. The usual path is to create a task here, overwrite raw columns with
// set_columns where creation would normalise the value, flip the task with toggle_complete and
// collect the copies by title with copies_of. The later tests cover the booking of focus time, a
// completion setter that leaves the row alone when nothing changes, and a copy that fails halfway.
// Toggling works both ways, so tests that complete a task twice must reopen it in between.
Task recurring(Database& db, const std::string& title, const std::string& scheduled,
               const std::string& recurrence) {
    CreateTaskInput input;
    input.title = title;
    input.scheduled_date = scheduled;
    input.recurrence = recurrence;
    return db.create_task(input).value();
}

// The pending copies of a title, other than the task itself.
std::vector<Task> copies_of(const Database& db, const Task& task) {
    std::vector<Task> copies;
    auto pending = db.list_tasks({.status = "pending"});
    EXPECT_TRUE(pending) << (pending ? "" : pending.error());
    // The id test matters once the task has been reopened: it is pending again and has the same
    // title as its copies.
    for (Task& other : *pending) {
        if (other.title == task.title && other.id != task.id) copies.push_back(std::move(other));
    }
    return copies;
}

// The rule is applied to the later of the two dates, so an overdue task doesn't produce a copy in
// the past. Daily from 2025-03-05 counts from today and gives 2025-03-11, not 2025-03-06, while
// daily from 2025-03-15 counts from its own date and gives 2025-03-16.
TEST(Recurrence, NextDateFollowsTheRuleFromTheLaterOfScheduledAndToday) {
    // The store's logical today is 2025-03-10, a Monday.
    struct Case {
        const char* recurrence;
        const char* scheduled;
        const char* next;
    };
    for (const Case& c : std::vector<Case>{
             {"daily", "2025-03-10", "2025-03-11"},
             {"daily", "2025-03-05", "2025-03-11"},
             {"daily", "2025-03-15", "2025-03-16"},
             {"weekly", "2025-03-10", "2025-03-17"},
             {"weekdays", "2025-03-13", "2025-03-14"},  // Thursday
             {"weekdays", "2025-03-14", "2025-03-17"},  // Friday
             {"weekdays", "2025-03-15", "2025-03-17"},  // Saturday
             {"weekdays", "2025-03-16", "2025-03-17"},  // Sunday
             {" Weekly ", "2025-03-10", "2025-03-17"},
         }) {
        SCOPED_TRACE(std::string(c.recurrence) + " " + c.scheduled);
        // Each case gets its own store, because a copy left by an earlier case has the same title
        // and would be counted too.
        StoreFixture store;
        Task task = recurring(store.db, "series", c.scheduled, "daily");
        // The rule is written past create_task, which would store " Weekly " as "weekly".
        // Completion therefore meets the raw text and has to normalise it itself.
        set_columns(store.db, task.id, std::string("recurrence = '") + c.recurrence + "'");
        ASSERT_TRUE(store.db.toggle_complete(task.id));
        auto copies = copies_of(store.db, task);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].scheduled_date, c.next);
        // The copy stores the normalised rule, not the raw text of its original.
        EXPECT_EQ(copies[0].recurrence, normalize_recurrence(std::string(c.recurrence)));
    }
    // A rule that isn't recognised, such as monthly, doesn't make the completion fail; it just
    // yields no copy. It has to be set raw, since creation would already have dropped it.
    for (const char* none : {"monthly", "", "   "}) {
        StoreFixture store;
        Task task = recurring(store.db, "series", "2025-03-10", "daily");
        set_columns(store.db, task.id, std::string("recurrence = '") + none + "'");
        ASSERT_TRUE(store.db.toggle_complete(task.id));
        EXPECT_TRUE(copies_of(store.db, task).empty()) << none;
    }
}

// A copied time keeps its hour in the store's time zone and is stored in UTC. Comparing the UTC
// text shows both the shift in days and the offset used.
TEST(Recurrence, TimesKeepTheirLocalWallClock) {
    {
        StoreFixture store("2025-03-10T04:00:00Z", "Asia/Shanghai");
        Task task = recurring(store.db, "standup", "2025-03-10", "daily");
        // 09:00 at +08:00 is 01:00 UTC, and one day later it is still 01:00 UTC, as the offset
        // stays the same.
        set_columns(store.db, task.id, "start_at = '2025-03-10T09:00:00+08:00'");
        ASSERT_TRUE(store.db.toggle_complete(task.id));
        EXPECT_EQ(copies_of(store.db, task).at(0).start_at, "2025-03-11T01:00:00+00:00");
    }
    {
        // Without a start the due time moves from the scheduled date: three days here.
        StoreFixture store;
        // The task is two days overdue, so the next date is counted from today and becomes
        // 2025-03-11. The due time moves by the same three days, and 18:00 at +01:00 is written as
        // 17:00 UTC.
        Task task = recurring(store.db, "report", "2025-03-08", "daily");
        set_columns(store.db, task.id, "due_at = '2025-03-08T18:00:00+01:00', start_at = NULL");
        ASSERT_TRUE(store.db.toggle_complete(task.id));
        Task copy = copies_of(store.db, task).at(0);
        EXPECT_EQ(copy.scheduled_date, "2025-03-11");
        EXPECT_EQ(copy.due_at, "2025-03-11T17:00:00+00:00");
    }
    {
        // Weekly across the change to summer time: 09:00 local stays 09:00 local.
        StoreFixture store("2025-03-28T12:00:00Z");
        Task task = recurring(store.db, "review", "2025-03-28", "weekly");
        // 09:00 at +01:00 is 08:00 UTC. A week later the local offset is +02:00, so the same local
        // hour is 07:00 UTC; adding seven times 24 hours would give 08:00. The unreadable due time
        // is dropped from the copy and doesn't stop the completion.
        set_columns(store.db, task.id,
                    "start_at = '2025-03-28T09:00:00+01:00', due_at = 'not a time'");
        ASSERT_TRUE(store.db.toggle_complete(task.id));
        Task copy = copies_of(store.db, task).at(0);
        EXPECT_EQ(copy.start_at, "2025-04-04T07:00:00+00:00");
        EXPECT_EQ(copy.due_at, std::nullopt);
    }
}

TEST(Recurrence, TheCopyIsAFreshPendingTaskWithOpenSubtasks) {
    StoreFixture store;
    Task task = recurring(store.db, "water plants", "2025-03-10", "daily");
    // These fields get distinctive values so that a carried field can be told from a reset one.
    // Priority, estimate, notes and source_app go to the copy, while the other source fields, the
    // attention message, the focus state and the spent time don't.
    set_columns(store.db, task.id,
                "priority = 'p1', estimated_min = 15, notes = 'all', source_app = 'cli', "
                "source_bundle_id = 'b', source_window_title = 'w', source_pid = 3, "
                "source_cwd = '/c', attention_message = 'm', focus_state = 'waiting', "
                "actual_sec = 99");
    for (const char* title : {"kitchen", "hall", "balcony"}) {
        ASSERT_TRUE(store.db.add_subtask(task.id, title));
    }
    Task before = read(store.db, task.id);
    // One subtask is checked so that the copy has something to reset. The other two stay open,
    // which keeps the task pending; if it were completed here, the toggle below would reopen it
    // instead.
    ASSERT_TRUE(store.db.toggle_subtask(before.subtasks[0].id));

    auto done = store.db.toggle_complete(task.id);
    ASSERT_TRUE(done) << done.error();
    auto copies = copies_of(store.db, task);
    ASSERT_EQ(copies.size(), 1u);
    const Task& copy = copies[0];
    EXPECT_EQ(copy.status, "pending");
    // The priority is copied as stored, whereas create_task would have turned it into "P1".
    EXPECT_EQ(copy.priority, "p1");
    EXPECT_EQ(copy.estimated_min, 15);
    EXPECT_EQ(copy.notes, "all");
    EXPECT_EQ(copy.source_app, "cli");
    EXPECT_EQ(copy.actual_sec, 0);
    EXPECT_EQ(copy.focus_state, "focusing");
    EXPECT_EQ(copy.attention_message, std::nullopt);
    EXPECT_EQ(copy.source_bundle_id, std::nullopt);
    EXPECT_EQ(copy.source_window_title, std::nullopt);
    EXPECT_EQ(copy.source_pid, std::nullopt);
    EXPECT_EQ(copy.source_cwd, std::nullopt);
    EXPECT_EQ(copy.completed_at, std::nullopt);
    ASSERT_EQ(copy.subtasks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.subtasks[i].title, before.subtasks[i].title);
        EXPECT_EQ(copy.subtasks[i].sort_order, static_cast<std::int64_t>(i));
        EXPECT_FALSE(copy.subtasks[i].completed);
        // New ids show that the copy has subtask rows of its own and doesn't share those of the
        // completed task.
        EXPECT_NE(copy.subtasks[i].id, before.subtasks[i].id);
    }
}

// The first completion leaves a copy on 2025-03-11, and reopening the task doesn't remove it. The
// second completion finds that copy still waiting and adds none.
TEST(Recurrence, AWaitingCopyIsNotMadeTwice) {
    StoreFixture store;
    Task task = recurring(store.db, "series", "2025-03-10", "daily");
    ASSERT_TRUE(store.db.toggle_complete(task.id));
    Task reopened = store.db.toggle_complete(task.id).value();
    EXPECT_EQ(reopened.status, "pending");
    ASSERT_TRUE(store.db.toggle_complete(task.id));
    auto copies = copies_of(store.db, task);
    ASSERT_EQ(copies.size(), 1u);

    // Once the waiting copy is moved away, the next completion makes another.
    ASSERT_TRUE(store.db.defer_task(copies[0].id, "today", "2025-03-10"));
    // The task is completed at this point, so the first toggle reopens it and the second completes
    // it again.
    ASSERT_TRUE(store.db.toggle_complete(task.id));
    ASSERT_TRUE(store.db.toggle_complete(task.id));
    // The deferred copy is still pending and counts beside the new one.
    EXPECT_EQ(copies_of(store.db, task).size(), 2u);
}

TEST(Recurrence, CompletingBooksFocusAndReopeningKeepsIt) {
    StoreFixture store;
    Task task = make_task(store.db, "t");
    // The store's clock stands at 12:00:00, so a timer started at 11:58:00 has run for 120
    // seconds.
    run_focus(store.db, task.id, "2025-03-10T11:58:00+00:00");
    set_columns(store.db, task.id, "focus_state = 'needs_attention', attention_message = 'x'");
    Task done = store.db.toggle_complete(task.id).value();
    EXPECT_EQ(done.status, "completed");
    EXPECT_EQ(done.actual_sec, 120);
    EXPECT_FALSE(done.is_focused);
    EXPECT_EQ(done.focus_started_at, std::nullopt);
    EXPECT_EQ(done.focus_state, "focusing");
    EXPECT_EQ(done.attention_message, std::nullopt);
    EXPECT_EQ(done.completed_at, "2025-03-10T12:00:00+00:00");
    EXPECT_EQ(done.updated_at, done.completed_at);
    // The same 120 seconds go to the task's own total and to the log of the logical day.
    EXPECT_EQ(focus_logs(store.db), (Logs{{"2025-03-10", 120}}));

    Task reopened = store.db.toggle_complete(task.id).value();
    EXPECT_EQ(reopened.status, "pending");
    EXPECT_EQ(reopened.completed_at, std::nullopt);
    // Reopening neither takes the booked time back nor starts the timer again.
    EXPECT_EQ(reopened.actual_sec, 120);
    EXPECT_FALSE(reopened.is_focused);
}

TEST(Recurrence, SetCompletedOnlyWritesWhenTheStateChanges) {
    StoreFixture store;
    Task pending = make_task(store.db, "pending");
    // The clock moves so that a needless write would show up as a newer updated_at in the
    // comparison of whole tasks.
    store.clock->advance(std::chrono::seconds{1});
    EXPECT_EQ(store.db.set_task_completed(pending.id, false).value(), pending);

    Task done = store.db.set_task_completed(pending.id, true).value();
    EXPECT_EQ(done.status, "completed");
    store.clock->advance(std::chrono::seconds{1});
    EXPECT_EQ(store.db.set_task_completed(pending.id, true).value(), done);
    EXPECT_EQ(store.db.set_task_completed(pending.id, false).value().status, "pending");

    Task abandoned = make_task(store.db, "abandoned");
    // An abandoned task isn't completed, yet setting it to not completed is still a change: it
    // becomes pending and loses its completion time.
    set_columns(store.db, abandoned.id, "status = 'abandoned', completed_at = 'x'");
    Task back = store.db.set_task_completed(abandoned.id, false).value();
    EXPECT_EQ(back.status, "pending");
    EXPECT_EQ(back.completed_at, std::nullopt);
    set_columns(store.db, abandoned.id, "status = 'abandoned'");
    // Toggling an abandoned task completes it; a reopening happens just from the completed state.
    EXPECT_EQ(store.db.toggle_complete(abandoned.id).value().status, "completed");
    EXPECT_EQ(store.db.set_task_completed("missing", true).error(),
              "task not found (missing): Query returned no rows");
}

TEST(Recurrence, AFailedCopyLeavesNoHalf) {
    StoreFixture store;
    Task task = recurring(store.db, "series", "2025-03-10", "daily");
    ASSERT_TRUE(store.db.add_subtask(task.id, "a"));
    ASSERT_TRUE(store.db.add_subtask(task.id, "b"));
    run_focus(store.db, task.id, "2025-03-10T11:59:00+00:00");
    // The second subtask of the copy cannot be written: the completion stays, the copy goes.
    fail_when(store.db, "INSERT", "subtasks", "NEW.title = 'b'");
    // The failed copy isn't reported to the caller: the toggle still returns the completed task,
    // with the 60 seconds since 11:59:00 booked.
    Task done = store.db.toggle_complete(task.id).value();
    EXPECT_EQ(done.status, "completed");
    EXPECT_EQ(done.actual_sec, 60);
    EXPECT_TRUE(copies_of(store.db, task).empty());
    // The two rows are the original subtasks, so nothing of the copy is left behind.
    EXPECT_EQ(count_of(store.db, "SELECT COUNT(*) FROM subtasks"), 2);
}

}  // namespace
}  // namespace orvane
