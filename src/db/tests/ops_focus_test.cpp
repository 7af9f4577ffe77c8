// Focus timers, the limit of four, the away watcher's and the exit's bulk pauses, focus states with
// attention messages and source records, and the notify target.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/tests/ops_support_test.h"

namespace orvane {
namespace {

using namespace ops_test;
using std::chrono::seconds;

// Both ways into focus, toggle_focus and set_focus_state with auto-focus on, must refuse a fifth
// task with exactly this text.
constexpr const char* kLimit = "最多同时专注 4 项任务，请先移出或完成其中一项";

// One toggle does three jobs, picked by what the row holds: out of focus it starts, in focus with
// a start time it pauses, in focus without one it resumes. The test walks through them in that
// order on a clock that stands at 12:00:00 and moves when told to.
TEST(FocusOps, ToggleStartsPausesAndResumes) {
    StoreFixture store;
    Task task = make_task(store.db, "t");
    // A leftover state and message are planted first, so the checks below show that a start
    // overwrites the one and clears the other.
    set_columns(store.db, task.id, "focus_state = 'waiting', attention_message = 'x'");

    Task started = store.db.toggle_focus(task.id).value();
    EXPECT_TRUE(started.is_focused);
    EXPECT_EQ(started.focus_started_at, "2025-03-10T12:00:00+00:00");
    EXPECT_EQ(started.focus_state, "focusing");
    EXPECT_EQ(started.attention_message, std::nullopt);

    store.clock->advance(seconds{75});
    // The start has just set "focusing", so another state and message are written by hand;
    // otherwise the pause would have nothing distinct to keep.
    set_columns(store.db, task.id, "focus_state = 'waiting', attention_message = 'ci'");
    // A pause empties focus_started_at but leaves is_focused set, and moves the elapsed time into
    // actual_sec: 12:00:00 to 12:01:15 is 75 s.
    Task paused = store.db.toggle_focus(task.id).value();
    EXPECT_TRUE(paused.is_focused);
    EXPECT_EQ(paused.focus_started_at, std::nullopt);
    EXPECT_EQ(paused.actual_sec, 75);
    EXPECT_EQ(paused.focus_state, "waiting");  // a pause keeps state and message
    EXPECT_EQ(paused.attention_message, "ci");

    store.clock->advance(seconds{600});  // time while paused is never counted
    // The new start is the clock's time, 12:00:00 plus 75 s plus 600 s, which is 12:11:15. The 75
    // s already booked stay as they are, and the resume clears the message just as the first start
    // did.
    Task resumed = store.db.toggle_focus(task.id).value();
    EXPECT_EQ(resumed.focus_started_at, "2025-03-10T12:11:15+00:00");
    EXPECT_EQ(resumed.actual_sec, 75);
    EXPECT_EQ(resumed.focus_state, "focusing");
    EXPECT_EQ(resumed.attention_message, std::nullopt);
    // The same 75 s must also stand in the day's log, once: the pause writes them and the resume
    // adds nothing.
    EXPECT_EQ(focus_logs(store.db), (Logs{{"2025-03-10", 75}}));
}

// The limit counts rows that are in focus, whether their timer runs or not, so pausing does not
// make room for another task. Leaving focus does.
TEST(FocusOps, AtMostFourTasksAreInFocus) {
    StoreFixture store;
    std::vector<Task> four;
    for (int i = 0; i < 4; ++i) {
        four.push_back(make_task(store.db, "t" + std::to_string(i)));
        ASSERT_TRUE(store.db.toggle_focus(four.back().id));
    }
    // This second toggle pauses the first task, which leaves three running timers but still four
    // places taken.
    ASSERT_TRUE(store.db.toggle_focus(four[0].id));  // paused ones still count
    Task fifth = make_task(store.db, "fifth");
    auto refused = store.db.toggle_focus(fifth.id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kLimit);
    // Comparing the whole task with the copy taken at creation shows that the refusal wrote
    // nothing, not even a new updated_at.
    EXPECT_EQ(read(store.db, fifth.id), fifth);
    // An attention state with auto-focus on would put the task into focus paused, without a
    // running timer. It still needs a place, so the same limit applies and the state is not stored
    // either.
    auto attention = store.db.set_focus_state(fifth.id, "needs_attention", "look", std::nullopt,
                                              Database::AutoFocus::on);
    EXPECT_EQ(attention.error(), kLimit);
    EXPECT_EQ(read(store.db, fifth.id), fifth);

    // One of the four still toggles, and one that completes frees its place.
    EXPECT_TRUE(store.db.toggle_focus(four[0].id));
    // This task already holds one of the four places, so auto-focus asks for no new one and the
    // full limit does not stop the change.
    EXPECT_TRUE(store.db.set_focus_state(four[1].id, "needs_attention", "look", std::nullopt,
                                         Database::AutoFocus::on));
    ASSERT_TRUE(store.db.toggle_complete(four[2].id));
    EXPECT_TRUE(store.db.toggle_focus(fifth.id));
}

// Entering focus depends on the status and the trash, while leaving it does not: a completed task
// whose timer still runs can be stopped and gets its time.
TEST(FocusOps, OnlyPendingTasksOutOfTheTrashGetARunningTimer) {
    StoreFixture store;
    Task completed = make_task(store.db, "completed");
    // The statuses are written straight to the row, which sets up each case without going through
    // the operations that also touch focus.
    set_columns(store.db, completed.id, "status = 'completed'");
    Task abandoned = make_task(store.db, "abandoned");
    set_columns(store.db, abandoned.id, "status = 'abandoned'");
    Task deleted = make_task(store.db, "deleted");
    ASSERT_TRUE(store.db.soft_delete_task(deleted.id));

    for (const Task& task : {completed, abandoned, deleted}) {
        SCOPED_TRACE(task.title);
        // The two entry points refuse with different texts, so callers can tell a refused start
        // from a refused state change.
        EXPECT_EQ(store.db.toggle_focus(task.id).error(), "仅待办任务可进入专注");
        EXPECT_EQ(store.db
                      .set_focus_state(task.id, "focusing", std::nullopt, std::nullopt,
                                       Database::AutoFocus::on)
                      .error(),
                  "仅待办任务可更新专注状态");
        // The row is read again after both refusals, so a change left behind by either one would
        // show here.
        Task after = read(store.db, task.id);
        EXPECT_FALSE(after.is_focused);
        EXPECT_EQ(after.focus_started_at, std::nullopt);
    }
    // A deleted task that was left paused in focus is not resumed when the user comes back.
    set_columns(store.db, deleted.id, "is_focused = 1");
    // Ids that may not resume are dropped from the result instead of failing the call, hence an
    // empty list and no error.
    EXPECT_TRUE(store.db.resume_focus_after_unlock({deleted.id}).value().empty());

    // From 11:59:00 to the clock's 12:00:00 is 60 s. Stopping differs from pausing in that
    // is_focused is cleared as well.
    run_focus(store.db, completed.id, "2025-03-10T11:59:00+00:00");
    Task stopped = store.db.stop_focus(completed.id).value();
    EXPECT_FALSE(stopped.is_focused);
    EXPECT_EQ(stopped.focus_started_at, std::nullopt);
    EXPECT_EQ(stopped.actual_sec, 60);
}

TEST(FocusOps, AStartThatCannotBeCountedAddsNoTime) {
    StoreFixture store;
    // Two kinds of start give no usable interval: one half an hour ahead of the 12:00 clock, which
    // would come out negative, and one that is not a time at all. Both must still let the timer be
    // paused or stopped, or the task would be stuck running.
    for (const char* start : {"2025-03-10T12:30:00+00:00", "yesterday"}) {
        Task task = make_task(store.db, start);
        // A non-zero total makes a reset visible: the 5 s must survive, neither reduced by the
        // future start nor set to zero.
        set_columns(store.db, task.id, "actual_sec = 5");
        run_focus(store.db, task.id, start);
        Task paused = store.db.toggle_focus(task.id).value();
        EXPECT_EQ(paused.actual_sec, 5);
        EXPECT_EQ(paused.focus_started_at, std::nullopt);
        // The pause has removed the bad start, so it is put back for stop_focus to meet it too.
        run_focus(store.db, task.id, start);
        Task stopped = store.db.stop_focus(task.id).value();
        EXPECT_EQ(stopped.actual_sec, 5);
        EXPECT_FALSE(stopped.is_focused);
    }
    // An interval that counts for nothing leaves no log row behind, not even one of 0 s.
    EXPECT_TRUE(focus_logs(store.db).empty());
}

// Every operation that books a running interval and then updates the task does both in one
// transaction: when the update fails, nothing is booked, so a retry cannot count the time twice,
// and the timer runs on as before.
template <typename R>
std::string error_of(const R& result) {
    // Success becomes an empty string, so a case that wrongly succeeds fails the comparison with
    // its expected text instead of reading an error that is not there.
    return result ? std::string() : std::string(result.error());
}

TEST(FocusOps, AFailedUpdateBooksNoFocusTime) {
    struct Case {
        const char* failing_update;  // the WHEN clause that makes the task update fail
        std::function<std::string(Database&, const std::string&)> operation;  // its error text
        const char* error;
    };
    // Each clause describes the row as that operation would leave it, such as an emptied start for
    // pause and stop, or the 11th for a deferral from the 10th. The failure therefore strikes the
    // update that follows the booking of the time.
    const std::vector<Case> cases = {
        {"NEW.focus_started_at IS NULL",
         [](Database& db, const std::string& id) { return error_of(db.toggle_focus(id)); },
         "pause focus: injected failure"},
        {"NEW.focus_started_at IS NULL",
         [](Database& db, const std::string& id) { return error_of(db.stop_focus(id)); },
         "stop focus: injected failure"},
        {"NEW.focus_state = 'waiting'",
         [](Database& db, const std::string& id) {
             return error_of(db.set_focus_state(id, "waiting", std::nullopt, std::nullopt,
                                                Database::AutoFocus::off));
         },
         "set focus state: injected failure"},
        {"NEW.scheduled_date = '2025-03-11'",
         [](Database& db, const std::string& id) {
             return error_of(db.defer_task(id, "tomorrow", "2025-03-10"));
         },
         "defer tomorrow: injected failure"},
        {"NEW.deleted_at IS NOT NULL",
         [](Database& db, const std::string& id) { return error_of(db.soft_delete_task(id)); },
         "soft delete task: injected failure"},
        {"NEW.status = 'completed'",
         [](Database& db, const std::string& id) { return error_of(db.toggle_complete(id)); },
         "complete task: injected failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A fresh store for each case keeps the injected failure and the running timer of one
        // operation away from the next.
        StoreFixture store;
        Task task = make_task(store.db, "t");
        run_focus(store.db, task.id, "2025-03-10T11:59:00+00:00");
        // The failure is armed after the task and its timer are in place, so the setup's own
        // writes cannot run into it.
        fail_when(store.db, "UPDATE", "tasks", c.failing_update);
        // The words before the colon name the step that failed, so the match also proves that the
        // intended update was hit and not some other statement.
        EXPECT_EQ(c.operation(store.db, task.id), c.error);
        // The timer has run for 60 s, so without the rollback a log row of 60 would remain here
        // while the task's total stayed at 0.
        EXPECT_TRUE(focus_logs(store.db).empty());
        const Task after = read(store.db, task.id);
        EXPECT_EQ(after.actual_sec, 0);
        EXPECT_EQ(after.status, "pending");
        EXPECT_EQ(after.focus_started_at, "2025-03-10T11:59:00+00:00");
    }
}

// The pause is backdated: time counts up to the instant passed in, 11:58, although the clock
// already says 12:00. The returned ids are what the caller hands back later to resume the same
// tasks.
TEST(FocusOps, GoingAwayPausesRunningTimersUpToThatInstant) {
    StoreFixture store;
    EXPECT_TRUE(store.db.pause_running_focus_at(at("2025-03-10T11:00:00Z")).value().empty());

    Task a = make_task(store.db, "a");
    Task b = make_task(store.db, "b");
    Task paused = make_task(store.db, "paused");
    Task done = make_task(store.db, "done");
    run_focus(store.db, a.id, "2025-03-10T11:50:00+00:00");
    run_focus(store.db, b.id, "2025-03-10T11:55:00+00:00");
    // In focus but without a start time, this task is already paused. It must not be reported as
    // paused by this call, and it gains no time.
    set_columns(store.db, paused.id, "is_focused = 1");
    run_focus(store.db, done.id, "2025-03-10T11:55:00+00:00");
    // A completed task with a running timer is passed over here, as the check of its start time
    // further down shows. The pause at exit treats such a task differently.
    set_columns(store.db, done.id, "status = 'completed'");

    auto ids = store.db.pause_running_focus_at(at("2025-03-10T11:58:00Z"));
    ASSERT_TRUE(ids) << ids.error();
    // The ids are compared without regard to their order, so both lists are sorted first.
    std::sort(ids->begin(), ids->end());
    std::vector<std::string> expected{a.id, b.id};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(*ids, expected);
    // Up to 11:58 the first task has run 8 minutes, 480 s, and the second 3 minutes, 180 s.
    // Counting to the clock's 12:00 would give 600 and 300.
    EXPECT_EQ(read(store.db, a.id).actual_sec, 480);
    EXPECT_EQ(read(store.db, b.id).actual_sec, 180);
    // The change is stamped with the away instant too, not with the time at which the pause was
    // carried out.
    EXPECT_EQ(read(store.db, b.id).updated_at, "2025-03-10T11:58:00+00:00");
    EXPECT_TRUE(read(store.db, b.id).is_focused);
    EXPECT_EQ(read(store.db, done.id).focus_started_at, "2025-03-10T11:55:00+00:00");
    // Both intervals fall on one day and add up in one row: 480 + 180 = 660.
    EXPECT_EQ(focus_logs(store.db), (Logs{{"2025-03-10", 660}}));

    // Back again: the paused ones still in focus resume now; others are left out quietly.
    ASSERT_TRUE(store.db.stop_focus(b.id));
    // An unknown id and a task that has left focus are skipped, and the rest come back in the
    // order they were passed. The task that was already paused beforehand resumes as well, because
    // being in focus without a running timer is what counts.
    auto resumed = store.db.resume_focus_after_unlock({a.id, "missing", b.id, paused.id});
    ASSERT_TRUE(resumed) << resumed.error();
    EXPECT_EQ(*resumed, (std::vector<std::string>{a.id, paused.id}));
    // The resumed timer starts at the clock's time, so the two minutes between 11:58 and 12:00 are
    // not counted.
    EXPECT_EQ(read(store.db, a.id).focus_started_at, "2025-03-10T12:00:00+00:00");
}

// A bulk pause either covers all the running tasks or changes none, so one failing row must not
// leave another one paused.
TEST(FocusOps, GoingAwayIsAllOrNothing) {
    StoreFixture store;
    Task a = make_task(store.db, "a");
    Task b = make_task(store.db, "b");
    run_focus(store.db, a.id, "2025-03-10T11:50:00+00:00");
    run_focus(store.db, b.id, "2025-03-10T11:55:00+00:00");
    // The title narrows the failure to the second task; the first one's update would go through.
    // It must still keep its old start, a total of 0 and an empty log.
    fail_when(store.db, "UPDATE", "tasks", "NEW.title = 'b' AND NEW.focus_started_at IS NULL");
    auto paused = store.db.pause_running_focus_at(at("2025-03-10T11:58:00Z"));
    ASSERT_FALSE(paused);
    EXPECT_EQ(paused.error(), "pause focus at timestamp: injected failure");
    EXPECT_EQ(read(store.db, a.id).focus_started_at, "2025-03-10T11:50:00+00:00");
    EXPECT_EQ(read(store.db, a.id).actual_sec, 0);
    EXPECT_TRUE(focus_logs(store.db).empty());
}

// Unlike the away pause, this one takes no instant, counts up to the clock's time, returns a
// number instead of ids and looks past the status: completed tasks are paused too.
TEST(FocusOps, ExitPausesEveryRunningTimerOutOfTheTrash) {
    StoreFixture store;
    EXPECT_EQ(store.db.pause_all_running_focus().value(), 0u);
    Task pending = make_task(store.db, "pending");
    Task completed = make_task(store.db, "completed");
    Task deleted = make_task(store.db, "deleted");
    for (const Task& task : {pending, completed, deleted}) {
        run_focus(store.db, task.id, "2025-03-10T11:59:00+00:00");
    }
    // The status and the trash date are written directly, because toggle_complete and
    // soft_delete_task would book the running time themselves and leave nothing to pause.
    set_columns(store.db, completed.id, "status = 'completed'");
    set_columns(store.db, deleted.id, "deleted_at = '2025-03-10T11:59:30+00:00'");

    // Two of the three timers are paused, the pending and the completed one. Both stay in focus
    // with 60 s counted.
    EXPECT_EQ(store.db.pause_all_running_focus().value(), 2u);
    for (const Task& task : {pending, completed}) {
        Task after = read(store.db, task.id);
        EXPECT_TRUE(after.is_focused);
        EXPECT_EQ(after.focus_started_at, std::nullopt);
        EXPECT_EQ(after.actual_sec, 60);
    }
    // The trashed task's start is left alone, so its time is neither booked nor lost by the exit.
    EXPECT_EQ(read(store.db, deleted.id).focus_started_at, "2025-03-10T11:59:00+00:00");
}

// State words are trimmed and lower-cased, then mapped from several synonyms to the three stored
// ones: " Needs_Attention " and "ALERT" both end as needs_attention.
TEST(FocusOps, FocusStateWords) {
    StoreFixture store;
    Task task = make_task(store.db, "t");
    struct Case {
        const char* given;
        const char* stored;
    };
    for (const Case& c : std::vector<Case>{{" Needs_Attention ", "needs_attention"},
                                           {"ALERT", "needs_attention"},
                                           {"ready", "needs_attention"},
                                           {"attention", "needs_attention"},
                                           {"wait", "waiting"},
                                           {"pending_external", "waiting"},
                                           {"Focus", "focusing"},
                                           {"active", "focusing"}}) {
        auto set = store.db.set_focus_state(task.id, c.given, std::nullopt, std::nullopt,
                                            Database::AutoFocus::off);
        ASSERT_TRUE(set) << c.given << ": " << set.error();
        EXPECT_EQ(set->focus_state, c.stored) << c.given;
    }
    // The word is checked before the task is looked up, so an unknown id with a bad word reports
    // the word. The text quotes it as normalised, 'done' for " Done ".
    auto refused = store.db.set_focus_state("missing", " Done ", std::nullopt, std::nullopt,
                                            Database::AutoFocus::off);
    EXPECT_EQ(refused.error(),
              "Invalid focusState 'done'. Expected focusing, waiting, or needs_attention");
    // With a valid word the lookup is reached, and the unknown id becomes the error.
    EXPECT_EQ(store.db
                  .set_focus_state("missing", "waiting", std::nullopt, std::nullopt,
                                   Database::AutoFocus::off)
                  .error(),
              "task not found (missing): Query returned no rows");
}

// A new state is stored in every case, while the timer depends on where it was, on the state and
// on auto-focus. "focusing" makes a task in focus run, another state pauses it, and a task out of
// focus enters only with auto-focus on.
TEST(FocusOps, FocusStateMovesTheTimerByTheTable) {
    // Each case starts a fresh task at 12:00:00 in one of three timer states: out of focus, running
    // for 40 s, or paused with 40 s already counted.
    enum class Timer { idle, running, paused };
    using Opt = std::optional<std::string>;
    // The first five fields are the setup and the call; the rest, from focused on, are what the
    // returned task and the log must show.
    struct Case {
        const char* name;
        Timer timer;
        const char* state;
        Opt message;
        Database::AutoFocus auto_focus;
        bool focused;
        Opt started_at;
        Opt attention_message;
        std::int64_t actual_sec;
        Logs logs;
    };
    const Opt now = "2025-03-10T12:00:00+00:00";
    const Opt forty_ago = "2025-03-10T11:59:20+00:00";
    const auto off = Database::AutoFocus::off;
    const auto on = Database::AutoFocus::on;
    // Messages are trimmed, so "  build  " is stored as "build" and a blank one as null. With
    // "focusing" a message is dropped even when one is given. The running case books 11:59:20 to
    // 12:00:00, which is 40 s.
    const std::vector<Case> cases{
        {"idle, auto-focus off: stored, focus stays off",
         Timer::idle,
         "waiting",
         "  build  ",
         off,
         false,
         std::nullopt,
         "build",
         0,
         {}},
        {"idle, auto-focus on: focusing runs from now",
         Timer::idle,
         "focusing",
         "ignored",
         on,
         true,
         now,
         std::nullopt,
         0,
         {}},
        {"idle, auto-focus on: attention enters paused",
         Timer::idle,
         "needs_attention",
         "   ",
         on,
         true,
         std::nullopt,
         std::nullopt,
         0,
         {}},
        {"running: focusing keeps its start",
         Timer::running,
         "focusing",
         std::nullopt,
         off,
         true,
         forty_ago,
         std::nullopt,
         0,
         {}},
        {"running: attention books the time and pauses", Timer::running, "needs_attention",
         "review", off, true, std::nullopt, "review", 40, Logs{{"2025-03-10", 40}}},
        {"paused: focusing starts the timer now",
         Timer::paused,
         "focusing",
         std::nullopt,
         off,
         true,
         now,
         std::nullopt,
         40,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture store;
        Task task = make_task(store.db, "t");
        if (c.timer == Timer::running) run_focus(store.db, task.id, *forty_ago);
        // The earlier 40 s are written into the total alone, without a log row. That is why the
        // paused case expects 40 s on the task and still an empty log.
        if (c.timer == Timer::paused)
            set_columns(store.db, task.id,
                        "is_focused = 1, focus_started_at = NULL, actual_sec = 40");

        auto moved =
            store.db.set_focus_state(task.id, c.state, c.message, std::nullopt, c.auto_focus);
        ASSERT_TRUE(moved) << moved.error();
        EXPECT_EQ(moved->focus_state, c.state);
        EXPECT_EQ(moved->is_focused, c.focused);
        EXPECT_EQ(moved->focus_started_at, c.started_at);
        EXPECT_EQ(moved->attention_message, c.attention_message);
        EXPECT_EQ(moved->actual_sec, c.actual_sec);
        EXPECT_EQ(focus_logs(store.db), c.logs);
        // The returned task must equal the stored row, so callers can use it without reading
        // again.
        EXPECT_EQ(read(store.db, task.id), *moved);
    }
}

// Source fields merge one by one: a given value replaces the old one, while an unset or blank one
// keeps it.
TEST(FocusOps, SourceFieldsAreOnlyReplacedByGivenValues) {
    StoreFixture store;
    Task task = make_task(store.db, "t");
    set_columns(store.db, task.id,
                "source_app = 'Code', source_window_title = 'main.rs', source_pid = 10, "
                "source_cwd = '/repo'");
    SourceMetadata source;
    // Blank text counts as not given, so 'Code' stays. The bundle id below is trimmed before it is
    // stored, and the window title and directory are left unset.
    source.source_app = "  ";
    source.source_bundle_id = " com.term ";
    source.source_pid = 42;
    Task set =
        store.db.set_focus_state(task.id, "waiting", std::nullopt, source, Database::AutoFocus::off)
            .value();
    EXPECT_EQ(set.source_app, "Code");
    EXPECT_EQ(set.source_bundle_id, "com.term");
    EXPECT_EQ(set.source_window_title, "main.rs");
    EXPECT_EQ(set.source_pid, 42);
    EXPECT_EQ(set.source_cwd, "/repo");
    // Without any source record the state changes and the fields from the earlier call remain.
    Task without = store.db
                       .set_focus_state(task.id, "focusing", std::nullopt, std::nullopt,
                                        Database::AutoFocus::off)
                       .value();
    EXPECT_EQ(without.source_bundle_id, "com.term");
}

// An id decides first, then a title, then the task in focus. Blank values count as absent and fall
// through to the next step, but an unknown id or an unmatched title is an error and does not fall
// through.
TEST(FocusOps, NotifyTargetByIdTitleOrLatestFocus) {
    StoreFixture store;
    Task fix = make_task(store.db, "Fix login");
    // Moving the clock between the tasks gives them distinct creation times, so choosing among
    // several matches has a defined outcome.
    store.clock->advance(seconds{1});
    Task page = make_task(store.db, "fix login page");
    store.clock->advance(seconds{1});
    Task other = make_task(store.db, "Write docs");

    // The title points at another task on purpose: the id wins, after its spaces are trimmed.
    EXPECT_EQ(store.db.resolve_notify_target(" " + page.id + " ", "Fix login").value(), page.id);
    EXPECT_EQ(store.db.resolve_notify_target("missing", std::nullopt).error(),
              "task not found (missing): Query returned no rows");
    // Letter case is ignored, and an equal title beats one that merely contains the words, so the
    // login page task is not taken.
    EXPECT_EQ(store.db.resolve_notify_target("  ", "FIX LOGIN").value(), fix.id);
    // Both login titles contain the word and neither task is in focus; the one made first is
    // chosen.
    EXPECT_EQ(store.db.resolve_notify_target(std::nullopt, "login").value(), fix.id);
    EXPECT_EQ(store.db.resolve_notify_target(std::nullopt, " Deploy ").error(),
              "No pending task matching title 'Deploy'");
    EXPECT_EQ(store.db.resolve_notify_target(std::nullopt, "  ").error(),
              "No focused task found; pass a task ID or --title");

    ASSERT_TRUE(store.db.toggle_focus(page.id));
    // Among partial matches a task in focus goes first, which turns the earlier answer around. A
    // full title match, in the next check, still outranks focus.
    EXPECT_EQ(store.db.resolve_notify_target(std::nullopt, "login").value(), page.id);
    EXPECT_EQ(store.db.resolve_notify_target(std::nullopt, "fix login").value(), fix.id);

    ASSERT_TRUE(store.db.toggle_focus(other.id));
    ASSERT_TRUE(store.db.toggle_focus(fix.id));  // all three share the same updated_at
    // With equal times the answer is the task that was made first, not the one that entered focus
    // first.
    EXPECT_EQ(store.db.resolve_notify_target(std::nullopt, std::nullopt).value(), fix.id);
    store.clock->advance(seconds{1});
    // This toggle pauses the task one second later than the others were changed. It becomes the
    // target because its updated_at is the newest, so a paused task can be one too.
    ASSERT_TRUE(store.db.toggle_focus(other.id));
    EXPECT_EQ(store.db.resolve_notify_target(std::nullopt, std::nullopt).value(), other.id);
    // Completion takes the task out of the title search, so "docs" finds nothing although the
    // title still contains it.
    ASSERT_TRUE(store.db.toggle_complete(other.id));
    EXPECT_EQ(store.db.resolve_notify_target(std::nullopt, "docs").error(),
              "No pending task matching title 'docs'");
}

}  // namespace
}  // namespace orvane
