// The store's readers: each read sees one committed state beside the writer, cannot write, and the
// texts kept from reads last exactly until the writer's next commit.
#include "db/store_readers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "db/task_ops.h"
#include "db/tests/store_fixture.h"

namespace orvane {
namespace {

// Exercises read access that runs beside a single writer. Changes go in through m_store, while
// reads and kept texts go through m_readers, which learns of commits from the counter that the
// store's watch_commits returns. A commit changes the version and makes kept texts stale; an open
// or rolled-back transaction does neither. The threaded tests hold a build open with a promise, so
// that other callers arrive while it is running.
class Readers : public ::testing::Test {
  protected:
    Readers()
        : m_readers(m_store.db.db_path(), m_store.db.time(), m_store.db.watch_commits().value()) {}

    // Each call commits on its own unless the test has a transaction open. A failed ASSERT_TRUE
    // leaves only this helper, not the test.
    void add(const std::string& title) {
        CreateTaskInput input;
        input.title = title;
        input.scheduled_date = "2025-03-10";
        ASSERT_TRUE(m_store.db.create_task(input));
    }
    // Reads through m_readers rather than the writer's connection, so it shows what another reader
    // would see. A failed read is recorded and gives an empty list.
    std::vector<std::string> listed_titles() {
        auto tasks = m_readers.read("read task list",
                                    [](const Database& store) { return store.list_tasks({}); });
        EXPECT_TRUE(tasks) << tasks.error();
        std::vector<std::string> titles;
        for (const Task& task : tasks.value_or(std::vector<Task>{})) titles.push_back(task.title);
        return titles;
    }

    // The order matters: members are built as declared, and m_readers takes its path, time and
    // commit counter from m_store. Destruction runs in reverse, so the readers go first.
    StoreFixture m_store;
    StoreReaders m_readers;
};

using Titles = std::vector<std::string>;

TEST_F(Readers, SeeEveryCommitWholeAndNothingOfAnOpenTransaction) {
    const auto before = m_readers.version();
    ASSERT_TRUE(before);
    add("a");
    const auto after_a = m_readers.version();
    EXPECT_NE(after_a, before);
    EXPECT_EQ(listed_titles(), Titles{"a"});

    {
        // While this transaction is open, the creations below stay private to the writer, even if
        // a call finishes its own work successfully.
        auto open = sql::Transaction::begin(m_store.db.connection());
        ASSERT_TRUE(open);
        add("b");
        CreateTaskInput with_steps;
        with_steps.title = "c";
        with_steps.scheduled_date = "2025-03-10";
        ASSERT_TRUE(m_store.db.create_task_with_subtasks(with_steps, {"c1"}));
        EXPECT_EQ(listed_titles(), Titles{"a"});
        // The version follows commits, not writes, so it must not move yet; otherwise a text built
        // now from the old state would be kept as if it were new.
        EXPECT_EQ(m_readers.version(), after_a);
        ASSERT_TRUE(open->commit());
    }
    EXPECT_NE(m_readers.version(), after_a);
    // The inner parentheses keep the macro from splitting the list at its commas. The step "c1" is
    // not listed as a task of its own.
    EXPECT_EQ(listed_titles(), (Titles{"a", "b", "c"}));

    // A rolled-back change is no change.
    const auto settled = m_readers.version();
    {
        // Never committed, so leaving the block rolls "d" back.
        auto undone = sql::Transaction::begin(m_store.db.connection());
        add("d");
    }
    EXPECT_EQ(m_readers.version(), settled);
    EXPECT_EQ(listed_titles().size(), 3U);
}

TEST_F(Readers, CannotWriteAndReportTheirStep) {
    add("a");
    // The callback's const Database still gives a connection that accepts SQL, so const does not
    // stop the update; SQLite refuses it.
    const auto wrote = m_readers.read("read for a change", [](const Database& store) -> Status {
        auto changed = sql::execute(store.connection(), "UPDATE tasks SET title = 'x'");
        if (!changed) return fail(changed.error());
        return {};
    });
    ASSERT_FALSE(wrote);
    EXPECT_NE(wrote.error().find("readonly"), std::string::npos) << wrote.error();
    EXPECT_EQ(listed_titles(), Titles{"a"});

    // A store file that cannot be opened: the step names the read.
    StoreReaders nowhere(m_store.dir.path() / "missing" / "velloran.db", m_store.db.time(),
                         nullptr);
    // Constructing readers on a missing directory reports nothing; the open fails at the first
    // read, whose step name comes first in the error.
    const auto failed =
        nowhere.read("read task list", [](const Database& store) { return store.list_tasks({}); });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().rfind("read task list: open sqlite reader: ", 0), 0U)
        << failed.error();
    // With no commit counter and no file to open, there is no version to give.
    EXPECT_EQ(nowhere.version(), std::nullopt);
}

TEST_F(Readers, KeptTextsLastUntilTheNextCommitAndFailuresAreNotKept) {
    int builds = 0;
    // Numbering each build shows in the text itself whether it was kept or built afresh.
    const auto build = [&]() -> Result<std::string> { return "text " + std::to_string(++builds); };
    const auto first = m_readers.kept_or_built("all", build).value();
    EXPECT_EQ(*first, "text 1");
    // Compares pointers, not text: the second caller gets the very same object.
    EXPECT_EQ(m_readers.kept_or_built("all", build).value(), first);
    // Each key has its own text, so "p0" needs a build although "all" is already kept.
    EXPECT_EQ(*m_readers.kept_or_built("p0", build).value(), "text 2");

    // The commit makes the text under "all" stale; the two calls that follow share the one
    // rebuild, "text 3".
    add("a");
    EXPECT_EQ(*m_readers.kept_or_built("all", build).value(), "text 3");
    EXPECT_EQ(*m_readers.kept_or_built("all", build).value(), "text 3");

    const auto failing = []() -> Result<std::string> { return fail("read task list: boom"); };
    EXPECT_EQ(m_readers.kept_or_built("broken", failing).error(), "read task list: boom");
    // The same key that just failed builds again, so the error was returned once and not stored.
    EXPECT_EQ(*m_readers.kept_or_built("broken", build).value(), "text 4");
}

// However many requests ask at once after a change, the text is read once and all get it.
TEST_F(Readers, CallersAskingTogetherShareOneBuild) {
    // The gate that keeps the first build running until the test has started the other callers.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> builds = 0;
    const auto slow = [&]() -> Result<std::string> {
        ++builds;
        released.wait();
        return std::string("built");
    };
    std::vector<std::future<std::shared_ptr<const std::string>>> callers;
    for (int i = 0; i < 8; ++i) {
        callers.push_back(std::async(std::launch::async,
                                     [&] { return m_readers.kept_or_built("all", slow).value(); }));
    }
    // Gives the callers time to pile up behind the build. One that comes later still gets the kept
    // text, so the checks hold either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release.set_value();
    const auto shared = callers.front().get();
    EXPECT_EQ(*shared, "built");
    // Equal pointers show that all eight callers share a single string.
    for (std::size_t i = 1; i < callers.size(); ++i) EXPECT_EQ(callers[i].get(), shared);
    EXPECT_EQ(builds.load(), 1);
}

// Writes in a row while readers keep asking: a reader that comes while an older state is being
// built does not build beside it, and those that waited share the one build that follows.
TEST_F(Readers, CallersAfterAChangeWaitForTheBuildUnderWayAndShareTheNextOne) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> builds = 0;
    std::atomic<int> at_once = 0;
    std::atomic<int> most_at_once = 0;
    std::atomic<int> reads = 0;
    const auto slow = [&]() -> Result<std::string> {
        const int build = ++builds;
        most_at_once = std::max(most_at_once.load(), ++at_once);
        // The state is read before the wait, so the first build is fixed at 0 tasks however long
        // it is held.
        const auto titles = listed_titles();
        ++reads;
        // Only the first build is held; the second must run through unaided once its turn comes.
        if (build == 1) released.wait();
        --at_once;
        return std::to_string(titles.size()) + " tasks";
    };
    auto first = std::async(std::launch::async,
                            [&] { return m_readers.kept_or_built("all", slow).value(); });
    while (reads.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The first build has already read its state, so this commit makes it out of date while it is
    // still running.
    add("a");
    std::vector<std::future<std::shared_ptr<const std::string>>> later;
    for (int i = 0; i < 8; ++i) {
        later.push_back(std::async(std::launch::async,
                                   [&] { return m_readers.kept_or_built("all", slow).value(); }));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // None of the later callers may start a second build while the first is held.
    EXPECT_EQ(builds.load(), 1);
    release.set_value();
    // The first caller asked before the commit and still gets the older state.
    EXPECT_EQ(*first.get(), "0 tasks");
    const auto shared = later.front().get();
    EXPECT_EQ(*shared, "1 tasks");
    for (std::size_t i = 1; i < later.size(); ++i) EXPECT_EQ(later[i].get(), shared);
    // Nine callers cost two builds: one for the state before the commit and one for the state
    // after it.
    EXPECT_EQ(builds.load(), 2);
    EXPECT_EQ(most_at_once.load(), 1);

    // A build that fails wakes the callers that waited for it; the next one builds again.
    std::promise<void> fail_now;
    std::shared_future<void> failing_released = fail_now.get_future().share();
    std::atomic<bool> failing_started = false;
    const auto failing = [&]() -> Result<std::string> {
        failing_started = true;
        failing_released.wait();
        return fail("read task list: boom");
    };
    // Without this commit the text "1 tasks" would still be valid and the failing build would
    // never start.
    add("b");
    auto failed =
        std::async(std::launch::async, [&] { return m_readers.kept_or_built("all", failing); });
    while (!failing_started.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The next caller now wants a newer state than the failing build is reading, so it waits and
    // must be woken by the failure.
    add("c");
    auto after_failure = std::async(std::launch::async,
                                    [&] { return m_readers.kept_or_built("all", slow).value(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fail_now.set_value();
    EXPECT_EQ(failed.get().error(), "read task list: boom");
    // Tasks "a", "b" and "c" are committed by now, and the waiting caller gets its own build
    // instead of the other caller's error.
    EXPECT_EQ(*after_failure.get(), "3 tasks");
}

}  // namespace
}  // namespace orvane
