// The store's readers: each read sees one committed state beside the writer, cannot write, and the
// texts kept from reads last exactly until the writer's next commit.
#include "db/store_readers.h"

#include <gtest/gtest.h>

#include "db/task_ops.h"
#include "db/tests/store_fixture.h"

namespace orvane {
namespace {

class Readers : public ::testing::Test {
  protected:
    Readers()
        : m_readers(m_store.db.db_path(), m_store.db.time(), m_store.db.watch_commits().value()) {}

    void add(const std::string& title) {
        CreateTaskInput input;
        input.title = title;
        input.scheduled_date = "2025-03-10";
        ASSERT_TRUE(m_store.db.create_task(input));
    }
    std::vector<std::string> listed_titles() {
        auto tasks = m_readers.read("read task list",
                                    [](const Database& store) { return store.list_tasks({}); });
        EXPECT_TRUE(tasks) << tasks.error();
        std::vector<std::string> titles;
        for (const Task& task : tasks.value_or(std::vector<Task>{})) titles.push_back(task.title);
        return titles;
    }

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
        auto open = sql::Transaction::begin(m_store.db.connection());
        ASSERT_TRUE(open);
        add("b");
        CreateTaskInput with_steps;
        with_steps.title = "c";
        with_steps.scheduled_date = "2025-03-10";
        ASSERT_TRUE(m_store.db.create_task_with_subtasks(with_steps, {"c1"}));
        EXPECT_EQ(listed_titles(), Titles{"a"});
        EXPECT_EQ(m_readers.version(), after_a);
        ASSERT_TRUE(open->commit());
    }
    EXPECT_NE(m_readers.version(), after_a);
    EXPECT_EQ(listed_titles(), (Titles{"a", "b", "c"}));

    // A rolled-back change is no change.
    const auto settled = m_readers.version();
    {
        auto undone = sql::Transaction::begin(m_store.db.connection());
        add("d");
    }
    EXPECT_EQ(m_readers.version(), settled);
    EXPECT_EQ(listed_titles().size(), 3U);
}

TEST_F(Readers, CannotWriteAndReportTheirStep) {
    add("a");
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
    const auto failed =
        nowhere.read("read task list", [](const Database& store) { return store.list_tasks({}); });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().rfind("read task list: open sqlite reader: ", 0), 0U)
        << failed.error();
    EXPECT_EQ(nowhere.version(), std::nullopt);
}

TEST_F(Readers, KeptTextsLastUntilTheNextVersion) {
    const auto text = [](const char* value) { return std::make_shared<const std::string>(value); };
    m_readers.keep("all", 5, text("five"));
    m_readers.keep("p0", 5, text("five p0"));
    EXPECT_EQ(*m_readers.kept("all", 5), "five");
    EXPECT_EQ(*m_readers.kept("p0", 5), "five p0");
    EXPECT_EQ(m_readers.kept("all", 6), nullptr);
    EXPECT_EQ(m_readers.kept("other", 5), nullptr);

    // A newer version drops every older text; a slow read of an older one keeps nothing.
    m_readers.keep("all", 6, text("six"));
    EXPECT_EQ(m_readers.kept("p0", 5), nullptr);
    EXPECT_EQ(m_readers.kept("p0", 6), nullptr);
    m_readers.keep("p0", 5, text("late"));
    EXPECT_EQ(m_readers.kept("p0", 6), nullptr);
    EXPECT_EQ(*m_readers.kept("all", 6), "six");
}

}  // namespace
}  // namespace orvane
