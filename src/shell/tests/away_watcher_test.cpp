// The away watcher's state machine on a fake probe and a fixed clock, and its thread.
#include "shell/away_watcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "db/tests/ops_support_test.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using ops_test::focus_logs;
using ops_test::make_task;
using ops_test::read;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Counts "tasks-updated" and keeps the presence changes told to the pages.
class CountingSink final : public EventSink {
  public:
    void emit(std::string_view event, const nlohmann::json& payload) override {
        // In the loop tests the watcher emits from its own thread while the test thread reads, so
        // the counter and the list share this mutex.
        std::lock_guard<std::mutex> guard(m_mutex);
        if (event == "user-away-changed") {
            EXPECT_TRUE(payload.is_boolean());
            // A failed EXPECT does not stop the function, so the type is tested again here:
            // `get<bool>()` on another type would throw. A wrong payload is recorded as false.
            m_presence.push_back(payload.is_boolean() && payload.get<bool>());
            return;
        }
        EXPECT_EQ(event, "tasks-updated");
        EXPECT_TRUE(payload.is_null());
        ++m_count;
    }
    // "tasks-updated" events since the last call.
    int take() {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Reading also resets the count, so each check in a test covers just the ticks since the
        // previous one.
        return std::exchange(m_count, 0);
    }
    // The away flags told since the last call, in order.
    std::vector<bool> take_presence() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return std::exchange(m_presence, {});
    }

  private:
    std::mutex m_mutex;
    int m_count = 0;
    std::vector<bool> m_presence;
};

struct WatcherFixture {
    WatcherFixture() = default;

    // A pending task of today with its timer running from the clock's current instant.
    std::string start_timer(const std::string& title) {
        // One guard covers both creating the task and starting its timer. It must be gone before
        // `task()` or `running()` is called, since these take the store lock themselves.
        auto guard = db->lock().value();
        Task task = make_task(*guard, title);
        EXPECT_TRUE(guard->toggle_focus(task.id));
        return task.id;
    }
    Task task(const std::string& id) { return read(*db->lock().value(), id); }
    // A timer runs while it has a start instant. This is separate from `is_focused`, which stays
    // true for a task the watcher has paused.
    bool running(const std::string& id) { return task(id).focus_started_at.has_value(); }

    // The watcher takes its starting presence from the probe when it is built, so a test that
    // begins with the user away must set the probe before this call.
    AwayWatcher make_watcher() { return AwayWatcher(db, sink, probe, clock); }
    // Moves the clock on and lets the watcher tick once.
    void tick(AwayWatcher& watcher, std::chrono::nanoseconds after, bool away) {
        // Time and presence are both changed before the tick, so the watcher sees them together,
        // as after a wake-up from sleep. The step is measured from the previous tick, or from the
        // watcher's construction for the first one.
        clock->advance(after);
        probe->set_away(away);
        watcher.tick();
    }

    // Declaration order matters: the store's initialiser uses `dir` and `clock`, so both come
    // first. Destruction runs the other way, and the fixture lets go of the store before the
    // directory it lies in.
    TempDir dir;
    // Noon UTC is 13:00 in Berlin on this date, so the steps of up to an hour used below stay
    // within the one local day, 2025-03-10.
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(at("2025-03-10T12:00:00+00:00"));
    DbState db = make_db_state(
        Database::open(dir.path(), StoreTime{clock, zone_named("Europe/Berlin")}).value());
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    std::shared_ptr<FakeAwayProbe> probe = std::make_shared<FakeAwayProbe>();
};

TEST(AwayWatcherTest, LockPausesEveryRunningTimerAtTheTickAndUnlockResumesThem) {
    WatcherFixture f;
    const std::string a = f.start_timer("write");
    const std::string b = f.start_timer("review");
    AwayWatcher watcher = f.make_watcher();

    f.tick(watcher, 2s, false);
    EXPECT_EQ(f.sink->take(), 0) << "a quiet tick writes nothing";
    // The clock now stands at 12:00:04, and both timers have run since 12:00:00, hence the 4
    // seconds each below.
    f.tick(watcher, 2s, true);
    EXPECT_EQ(f.sink->take(), 1);
    EXPECT_THAT(watcher.held_ids(), UnorderedElementsAre(a, b));
    for (const auto& id : {a, b}) {
        EXPECT_FALSE(f.running(id));
        EXPECT_TRUE(f.task(id).is_focused) << "paused, still in focus";
        EXPECT_EQ(f.task(id).actual_sec, 4);
    }
    // The day's log adds up both tasks: 4 + 4 = 8 seconds.
    EXPECT_EQ(focus_logs(*f.db->lock().value()), (ops_test::Logs{{"2025-03-10", 8}}));

    f.tick(watcher, 2s, true);
    // A long step while already away is not a new departure: the timers are paused, and there is
    // nothing more to write or send. The clock is now at 12:10:06.
    f.tick(watcher, 10min, true);
    EXPECT_EQ(f.sink->take(), 0);

    f.tick(watcher, 2s, false);
    EXPECT_EQ(f.sink->take(), 1);
    EXPECT_THAT(watcher.held_ids(), IsEmpty());
    EXPECT_EQ(f.task(a).focus_started_at, "2025-03-10T12:10:08+00:00") << "from the unlock tick";

    // The time away was never counted.
    f.clock->advance(6s);
    // Pausing books the running stretch into `actual_sec`: the 4 seconds from before the lock plus
    // the 6 since the unlock make 10, without the ten minutes between.
    ASSERT_TRUE(f.db->lock().value()->pause_all_running_focus());
    EXPECT_EQ(f.task(a).actual_sec, 10);
    EXPECT_EQ(f.task(b).actual_sec, 10);
}

TEST(AwayWatcherTest, NoTimerRunningMeansNothingWrittenAndNothingSent) {
    WatcherFixture f;
    const std::string idle = make_task(*f.db->lock().value(), "idle").id;
    // The clock moves 4 seconds before this stamp is compared, so a write that renewed it would
    // show.
    const std::string stamp = f.task(idle).updated_at;
    AwayWatcher watcher = f.make_watcher();
    f.tick(watcher, 2s, true);
    EXPECT_TRUE(watcher.away());
    f.tick(watcher, 2s, false);
    EXPECT_FALSE(watcher.away());
    EXPECT_EQ(f.sink->take(), 0);
    EXPECT_EQ(f.task(idle).updated_at, stamp);
}

TEST(AwayWatcherTest, ThePagesAreToldEachChangeOfPresenceOnce) {
    // Told whether or not a timer runs, and only when the state changes.
    for (bool timer : {false, true}) {
        WatcherFixture f;
        if (timer) f.start_timer("write");
        AwayWatcher watcher = f.make_watcher();
        f.tick(watcher, 2s, false);
        EXPECT_THAT(f.sink->take_presence(), IsEmpty());
        f.tick(watcher, 2s, true);
        f.tick(watcher, 2s, true);
        EXPECT_THAT(f.sink->take_presence(), ElementsAre(true));
        // An hour's step together with the return still gives a single presence change, and the
        // second present tick adds none.
        f.tick(watcher, 1h, false);
        f.tick(watcher, 2s, false);
        EXPECT_THAT(f.sink->take_presence(), ElementsAre(false));
        // With a timer, the pause sends one "tasks-updated" and the resume another; without one,
        // neither has anything to change. Presence is told in both cases.
        EXPECT_EQ(f.sink->take(), timer ? 2 : 0);
    }
    // Away at start is the state the watcher begins in: only the return is told.
    WatcherFixture f;
    // Set before the watcher is built, so being away is its starting state and not a change to
    // report.
    f.probe->set_away(true);
    AwayWatcher watcher = f.make_watcher();
    f.tick(watcher, 2s, true);
    EXPECT_THAT(f.sink->take_presence(), IsEmpty());
    f.tick(watcher, 2s, false);
    EXPECT_THAT(f.sink->take_presence(), ElementsAre(false));
}

TEST(AwayWatcherTest, SleepWhilePresentCountsNoneOfTheGap) {
    // Wakes straight to the desktop: paused at the tick before the sleep and resumed at once.
    {
        WatcherFixture f;
        const std::string a = f.start_timer("write");
        AwayWatcher watcher = f.make_watcher();
        f.tick(watcher, 2s, false);
        // The previous tick was at 12:00:02 and this one is at 13:00:02. The timer is closed at
        // the earlier instant, which leaves 2 seconds counted, and started again at the later one.
        f.tick(watcher, 1h, false);
        // The pause and the resume happen within one tick and are told as one event.
        EXPECT_EQ(f.sink->take(), 1);
        EXPECT_EQ(f.task(a).actual_sec, 2);
        EXPECT_EQ(f.task(a).focus_started_at, "2025-03-10T13:00:02+00:00");
        EXPECT_THAT(watcher.held_ids(), IsEmpty());
        // A gap on its own does not make the user away; presence comes from the probe.
        EXPECT_FALSE(watcher.away());
    }
    // Wakes to the lock screen: paused at the tick before the sleep and held until unlock.
    {
        WatcherFixture f;
        const std::string a = f.start_timer("write");
        AwayWatcher watcher = f.make_watcher();
        f.tick(watcher, 2s, false);
        // The gap and the departure arrive in the same tick. The pause is still dated 12:00:02, so
        // 2 seconds are counted and not 3602, but the resume waits for the return.
        f.tick(watcher, 1h, true);
        EXPECT_EQ(f.sink->take(), 1);
        EXPECT_EQ(f.task(a).actual_sec, 2);
        EXPECT_FALSE(f.running(a));
        EXPECT_THAT(watcher.held_ids(), ElementsAre(a));
        f.tick(watcher, 2s, false);
        EXPECT_EQ(f.sink->take(), 1);
        EXPECT_TRUE(f.running(a));
    }
}

TEST(AwayWatcherTest, SleepWhileLockedChangesNothingUntilTheUserIsBack) {
    WatcherFixture f;
    const std::string a = f.start_timer("write");
    AwayWatcher watcher = f.make_watcher();
    f.tick(watcher, 2s, true);
    ASSERT_EQ(f.sink->take(), 1);
    // The timer was already paused at 12:00:02, so this gap has nothing to cut out, and the total
    // is still 2 at the end.
    f.tick(watcher, 1h, true);
    EXPECT_EQ(f.sink->take(), 0);
    f.tick(watcher, 2s, false);
    EXPECT_EQ(f.sink->take(), 1);
    EXPECT_TRUE(f.running(a));
    EXPECT_EQ(f.task(a).actual_sec, 2);
}

TEST(AwayWatcherTest, OnlyMoreThanFifteenWholeSecondsForwardIsAGap) {
    struct Case {
        std::chrono::nanoseconds step;
        bool gap;
    };
    // The step is cut to whole seconds before the comparison: 15.9 s counts as 15 and is no gap,
    // while 16 s is. A clock set back, by however much, is no gap either.
    const Case cases[] = {
        {15s, false}, {15900ms, false}, {16s, true}, {1min, true}, {-1min, false}, {-1h, false},
    };
    for (const Case& c : cases) {
        WatcherFixture f;
        const std::string a = f.start_timer("write");
        AwayWatcher watcher = f.make_watcher();
        f.tick(watcher, c.step, false);
        EXPECT_EQ(f.sink->take(), c.gap ? 1 : 0) << c.step.count();
        EXPECT_TRUE(f.running(a)) << "the timer keeps running either way";
        // Zero for two different reasons. On a gap the timer is closed at the watcher's
        // construction, the same instant it started, so nothing is booked; without a gap the
        // running stretch has not been booked yet.
        EXPECT_EQ(f.task(a).actual_sec, 0) << c.step.count();
    }
}

TEST(AwayWatcherTest, StartingWhileLockedPausesNothingAndResumesNothing) {
    WatcherFixture f;
    const std::string a = f.start_timer("write");
    f.probe->set_away(true);
    AwayWatcher watcher = f.make_watcher();
    EXPECT_TRUE(watcher.away());
    f.tick(watcher, 2s, true);
    f.tick(watcher, 2s, false);
    EXPECT_EQ(f.sink->take(), 0);
    EXPECT_TRUE(f.running(a));
    // The original start instant shows that the timer was neither paused nor restarted: either
    // would have moved it.
    EXPECT_EQ(f.task(a).focus_started_at, "2025-03-10T12:00:00+00:00");
}

TEST(AwayWatcherTest, TimersStartedOrFinishedWhileAwayAreLeftAlone) {
    WatcherFixture f;
    const std::string done = f.start_timer("done while away");
    const std::string held = f.start_timer("held");
    AwayWatcher watcher = f.make_watcher();
    f.tick(watcher, 2s, true);
    ASSERT_EQ(f.sink->take(), 1);

    // Meanwhile, through the local API: one task completed, another started.
    ASSERT_TRUE(f.db->lock().value()->toggle_complete(done));
    const std::string started = f.start_timer("started while away");
    f.tick(watcher, 2s, true);
    EXPECT_TRUE(f.running(started)) << "the watcher pauses only at the moment the user left";

    f.tick(watcher, 2s, false);
    // One event for the resume of `held`; the completed task and the one already running add
    // nothing.
    EXPECT_EQ(f.sink->take(), 1);
    EXPECT_TRUE(f.running(held));
    EXPECT_EQ(f.task(done).status, "completed");
    EXPECT_FALSE(f.running(done));
    // The clock stood at 12:00:02 when this timer was started; a restart by the return tick would
    // give 12:00:06.
    EXPECT_EQ(f.task(started).focus_started_at, "2025-03-10T12:00:02+00:00") << "untouched";
}

TEST(AwayWatcherTest, NothingResumedSendsNothing) {
    WatcherFixture f;
    const std::string a = f.start_timer("write");
    AwayWatcher watcher = f.make_watcher();
    f.tick(watcher, 2s, true);
    ASSERT_EQ(f.sink->take(), 1);
    // The task leaves focus while its id is held. The return then finds nothing to resume, sends
    // nothing, and still empties the list.
    ASSERT_TRUE(f.db->lock().value()->stop_focus(a));
    f.tick(watcher, 2s, false);
    EXPECT_EQ(f.sink->take(), 0);
    EXPECT_THAT(watcher.held_ids(), IsEmpty());
}

TEST(AwayWatcherTest, StoreErrorsAreDroppedAndTheWatcherGoesOn) {
    WatcherFixture f;
    const std::string a = f.start_timer("write");
    AwayWatcher watcher = f.make_watcher();
    // Makes updates of the tasks table fail, so the pause cannot be stored.
    ops_test::fail_when(*f.db->lock().value(), "UPDATE", "tasks", "1");
    f.tick(watcher, 2s, true);
    EXPECT_EQ(f.sink->take(), 0);
    // Presence moves on even though the pause failed, so the watcher does not stay stuck in the
    // present state.
    EXPECT_TRUE(watcher.away());
    EXPECT_TRUE(f.running(a)) << "all or nothing: the timer still runs";
    EXPECT_THAT(watcher.held_ids(), IsEmpty());

    ops_test::clear_failures(*f.db->lock().value());
    // A pause belongs to the change from present to away, so the user has to be seen back once
    // before the next departure can pause the timer.
    f.tick(watcher, 2s, false);
    f.tick(watcher, 2s, true);
    EXPECT_EQ(f.sink->take(), 1);
    EXPECT_THAT(watcher.held_ids(), ElementsAre(a));
}

TEST(AwayWatcherTest, APoisonedStoreSkipsTheActionAndLosesTheHeldIds) {
    WatcherFixture f;
    const std::string a = f.start_timer("write");
    AwayWatcher watcher = f.make_watcher();
    f.tick(watcher, 2s, true);
    ASSERT_THAT(watcher.held_ids(), ElementsAre(a));
    // From here on the store's lock no longer yields a value, so the test cannot read tasks and
    // checks just the watcher and the sink.
    f.db->poison();
    f.tick(watcher, 2s, false);
    EXPECT_FALSE(watcher.away());
    // The ids are given up on return even though no timer could be resumed; they are not kept for
    // a later try.
    EXPECT_THAT(watcher.held_ids(), IsEmpty());
    f.tick(watcher, 2s, true);
    EXPECT_TRUE(watcher.away());
    // The count has not been taken since the test began, so this 1 is the pause before the
    // poisoning; the two later ticks sent nothing.
    EXPECT_EQ(f.sink->take(), 1) << "only the first pause";
}

TEST(AwayWatcherLoopTest, TicksUntilStopped) {
    WatcherFixture f;
    const std::string a = f.start_timer("write");
    // The real clock: the loop's ticks are milliseconds apart, never a gap.
    AwayWatcher watcher(f.db, f.sink, f.probe, system_clock());
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // The thread uses `watcher` and `stop` by reference, so it must be joined before they go out
    // of scope.
    std::thread thread([&] { away_watcher_loop(stop, watcher, 5ms); });
    // Set after the watcher was built as present, so whichever tick sees it first takes it as a
    // departure.
    f.probe->set_away(true);
    // Waits up to about 2 seconds (400 × 5 ms) and ends as soon as the pause is visible in the
    // store.
    for (int i = 0; i < 400 && f.running(a); ++i) std::this_thread::sleep_for(5ms);
    stop->store(true);
    // After the join nothing else touches the watcher, so `held_ids()` can be read without a race.
    thread.join();
    EXPECT_FALSE(f.running(a));
    EXPECT_EQ(f.sink->take(), 1);
    EXPECT_THAT(watcher.held_ids(), ElementsAre(a));
}

TEST(AwayWatcherLoopTest, StartsOnItsOwnThread) {
    WatcherFixture f;
    const std::string a = f.start_timer("write");
    // Shared ownership, because the detached thread cannot be joined and may still read the flag
    // when this test has returned.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    f.probe->set_away(false);
    ASSERT_TRUE(start_away_watcher(stop, f.db, f.sink, f.probe, system_clock(), 5ms));
    // The thread looks at the probe once as it starts: the user is present then.
    std::this_thread::sleep_for(100ms);
    // Set before the thread's first look, this would be the starting state, and the timer would
    // then be left running.
    f.probe->set_away(true);
    bool paused = false;
    for (int i = 0; i < 400 && !paused; ++i) {
        std::this_thread::sleep_for(5ms);
        paused = !f.running(a);
    }
    stop->store(true);
    EXPECT_TRUE(paused);
    // The detached thread sees the flag within one interval.
    std::this_thread::sleep_for(50ms);
}

}  // namespace
}  // namespace orvane
