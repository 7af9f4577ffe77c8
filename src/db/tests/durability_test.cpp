// Every task the store has acknowledged survives the process being killed at any moment: a child
// process creates tasks one by one and in batches, telling each acknowledged id as soon as the
// store returns it, and is killed with SIGKILL in the middle of its work; the store opened again
// holds every told id.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/task_ops.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using testing::TempDir;

// Creates tasks until it is killed, writing each acknowledged id and a line feed to `out`.
[[noreturn]] void create_until_killed(const std::filesystem::path& dir, int out) {
    auto db = Database::open(dir);
    if (!db) ::_exit(2);
    const auto tell = [&](const std::string& id) {
        const std::string line = id + "\n";
        if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(3);
    };
    for (int round = 0;; ++round) {
        CreateTaskInput input;
        input.title = "single " + std::to_string(round);
        input.scheduled_date = "2026-03-10";
        auto single = db->create_task_with_subtasks(input, {"a step"});
        if (!single) ::_exit(4);
        tell(single->id);
        std::vector<TaskCreation> batch(50);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            batch[i].input.title = "batch " + std::to_string(round) + "." + std::to_string(i);
            batch[i].input.scheduled_date = "2026-03-10";
            if (i % 2 == 0) batch[i].subtask_titles = {"first", "second"};
        }
        auto made = db->create_tasks_in_batch(batch);
        if (!made || made->failure) ::_exit(5);
        for (const Task& task : made->created) tell(task.id);
    }
}

TEST(StoreDurability, EveryAcknowledgedTaskSurvivesAKill) {
    TempDir dir;
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_ends[0]);
        create_until_killed(dir.path(), pipe_ends[1]);
    }
    ::close(pipe_ends[1]);

    // Enough acknowledgements that the child has committed many times and is in the middle of
    // more work when it is killed.
    std::set<std::string> told;
    std::string pending;
    char buffer[4096];
    while (told.size() < 2000) {
        const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
        ASSERT_GT(got, 0) << "the child ended before it was killed";
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t feed; (feed = pending.find('\n')) != std::string::npos;) {
            told.insert(pending.substr(0, feed));
            pending.erase(0, feed + 1);
        }
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    // Ids told after the first read are acknowledged too.
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    for (std::size_t feed; (feed = pending.find('\n')) != std::string::npos;) {
        told.insert(pending.substr(0, feed));
        pending.erase(0, feed + 1);
    }

    auto reopened = Database::open(dir.path());
    ASSERT_TRUE(reopened) << reopened.error();
    TaskFilter all;
    all.include_deleted = true;
    auto stored = reopened->list_tasks(all);
    ASSERT_TRUE(stored) << stored.error();
    std::set<std::string> ids;
    for (const Task& task : *stored) ids.insert(task.id);
    std::size_t missing = 0;
    for (const std::string& id : told) missing += ids.count(id) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0u) << "of " << told.size() << " acknowledged tasks";
}

}  // namespace
}  // namespace orvane
