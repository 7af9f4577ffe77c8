// Opening the store: files, schema, column migrations of older databases and failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "db/database.h"
#include "db/tests/store_fixture.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Column 1 of `table_info` is the column's name. Rows come in table order, and SQLite appends
// added columns at the end, so the list also shows what a migration added.
std::vector<std::string> task_columns(const Database& db) {
    std::vector<std::string> names;
    auto info = sql::Statement::prepare(db.connection(), "PRAGMA table_info(tasks)");
    EXPECT_TRUE(info.has_value());
    while (info->step().value()) names.push_back(info->text(1).value());
    return names;
}

// In a new database the rowid order is the order of creation. The filter drops SQLite's internal
// objects, such as the automatic indexes behind the TEXT primary keys.
std::vector<std::string> schema_objects(const Database& db) {
    std::vector<std::string> names;
    auto query = sql::Statement::prepare(
        db.connection(),
        "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid");
    while (query->step().value()) names.push_back(query->text(0).value());
    return names;
}

TEST(StoreOpen, EmptyDirectoryGetsTheWholeSchema) {
    TempDir dir;
    // None of these three levels exists yet, so opening has to create the whole chain of folders.
    fs::path data = dir.path() / "a" / "b" / "com.velloran.desktop";
    auto db = Database::open(data);
    ASSERT_TRUE(db) << db.error();

    EXPECT_TRUE(fs::is_regular_file(data / "velloran.db"));
    EXPECT_TRUE(fs::is_directory(data / "backups"));
    EXPECT_TRUE(fs::is_empty(data / "backups"));
    EXPECT_EQ(db->db_path(), data / "velloran.db");
    EXPECT_EQ(db->backups_dir(), data / "backups");

    struct stat info {};
    // The mode also carries the file type, and the mask keeps just the permission bits: full
    // access for the owner and none for group and others.
    ASSERT_EQ(::stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The names are compared in creation order, so moving a statement within the schema fails this
    // check as surely as leaving one out.
    EXPECT_EQ(schema_objects(*db),
              (std::vector<std::string>{"tasks", "idx_tasks_scheduled_date", "idx_tasks_status",
                                        "subtasks", "idx_subtasks_task_id", "settings",
                                        "daily_focus_logs", "idx_tasks_live_order",
                                        "idx_tasks_live_plan", "idx_subtasks_task_order"}));
    auto columns = task_columns(*db);
    // These are the 15 columns of the older table in the migration test below plus the 10 that the
    // migration appends.
    ASSERT_EQ(columns.size(), 25u);
    EXPECT_EQ(columns.front(), "id");
    EXPECT_EQ(columns.back(), "recurrence");

    auto mode = sql::Statement::prepare(db->connection(), "PRAGMA journal_mode");
    ASSERT_TRUE(mode->step().value());
    EXPECT_EQ(mode->text(0).value(), "wal");
    // SQLite keeps foreign key enforcement per connection and not in the file, so opening has to
    // switch it on each time. WAL mode, in contrast, is stored in the database.
    auto keys = sql::Statement::prepare(db->connection(), "PRAGMA foreign_keys");
    ASSERT_TRUE(keys->step().value());
    EXPECT_EQ(keys->integer(0).value(), 1);
    // Statement journals of large batches stay off the disk (2 is MEMORY).
    auto temp = sql::Statement::prepare(db->connection(), "PRAGMA temp_store");
    ASSERT_TRUE(temp->step().value());
    EXPECT_EQ(temp->integer(0).value(), 2);
}

TEST(StoreOpen, AnExistingDirectoryOfOursIsNarrowedToTheOwner) {
    TempDir dir;
    const fs::path data = dir.path() / "com.velloran.desktop";
    // The list covers folders open to others, one open to everybody, one with group search only,
    // and one that is already narrow and must stay as it is.
    for (const mode_t mode : {0755, 0777, 0710, 0700}) {
        ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
        // The mode given to `mkdir` is reduced by the process's umask: 0777 under a mask of 022
        // would become 0755. `chmod` is not masked, so the folder gets exactly the mode under
        // test.
        ASSERT_EQ(::chmod(data.c_str(), mode), 0);
        // The store is not kept in a variable, so it is closed again before the folder is removed
        // below.
        ASSERT_TRUE(Database::open(data)) << std::oct << mode;
        struct stat info {};
        ASSERT_EQ(::stat(data.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << std::oct << mode;
        // The folder has to go, or `mkdir` would fail in the next round.
        fs::remove_all(data);
    }
}

TEST(StoreOpen, OlderTasksTableIsMigratedInPlaceKeepingRows) {
    TempDir dir;
    {
        // The old database is built over a bare connection so that none of the store's own schema
        // code runs. The block closes it before the store opens the same file.
        auto raw = sql::Connection::open((dir.path() / "velloran.db").string(),
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(raw);
        // This table has 15 columns and there are no other tables. One row is stored so that the
        // test can follow existing data through the migration.
        ASSERT_TRUE(raw->execute_script(R"sql(
            CREATE TABLE tasks (
                id TEXT PRIMARY KEY, title TEXT NOT NULL, priority TEXT NOT NULL DEFAULT 'P2',
                estimated_min INTEGER, due_at TEXT, scheduled_date TEXT NOT NULL,
                status TEXT NOT NULL DEFAULT 'pending', is_focused INTEGER NOT NULL DEFAULT 0,
                focus_started_at TEXT, actual_sec INTEGER NOT NULL DEFAULT 0,
                manual_order INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL,
                updated_at TEXT NOT NULL, completed_at TEXT, deleted_at TEXT);
            INSERT INTO tasks (id, title, scheduled_date, created_at, updated_at)
                VALUES ('t1', 'old task', '2025-03-10', 'c', 'u');
        )sql"));
    }
    auto db = Database::open(dir.path());
    ASSERT_TRUE(db) << db.error();
    auto columns = task_columns(*db);
    // Everything past the first 15 columns was added by opening. The order matters, because a
    // migrated table should end in the same columns as a new one.
    std::vector<std::string> appended(columns.begin() + 15, columns.end());
    EXPECT_EQ(appended,
              (std::vector<std::string>{"start_at", "notes", "focus_state", "attention_message",
                                        "source_app", "source_bundle_id", "source_window_title",
                                        "source_pid", "source_cwd", "recurrence"}));
    // The old row keeps its title. For the added columns it reads as "focusing" where there is a
    // default and as NULL where there is none.
    auto row = sql::Statement::prepare(
        db->connection(), "SELECT title, focus_state, notes FROM tasks WHERE id = 't1'");
    ASSERT_TRUE(row->step().value());
    EXPECT_EQ(row->text(0).value(), "old task");
    EXPECT_EQ(row->text(1).value(), "focusing");
    EXPECT_TRUE(row->is_null(2));
}

TEST(StoreOpen, ReopeningACurrentDatabaseChangesNothing) {
    TempDir dir;
    std::vector<std::string> first;
    {
        auto db = Database::open(dir.path());
        ASSERT_TRUE(db);
        // SQLite refuses to add a column that exists already, so a migration that did not look
        // first would make the second opening fail.
        first = task_columns(*db);
        // This row is a marker: if reopening rebuilt the tables, the count at the end would be
        // zero instead of one.
        ASSERT_TRUE(
            sql::execute(db->connection(), "INSERT INTO settings (key, value) VALUES ('k', 'v')"));
    }
    auto again = Database::open(dir.path());
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(task_columns(*again), first);
    auto count = sql::Statement::prepare(again->connection(), "SELECT COUNT(*) FROM settings");
    ASSERT_TRUE(count->step().value());
    EXPECT_EQ(count->integer(0).value(), 1);
}

TEST(StoreOpen, FailuresNameTheirStep) {
    TempDir dir;
    {
        fs::create_directories(dir.path() / "blocked");
        // A plain file sits where the backups folder belongs, so the data folder is fine and the
        // failure belongs to the later step.
        std::ofstream(dir.path() / "blocked" / "backups") << "not a folder";
        auto db = Database::open(dir.path() / "blocked");
        ASSERT_FALSE(db);
        EXPECT_EQ(db.error().rfind("create backup dir: ", 0), 0u) << db.error();
    }
    {
        // The parent is a regular file, so nothing can be created below it, and the failure comes
        // before there is a data folder at all.
        std::ofstream(dir.path() / "file") << "x";
        auto db = Database::open(dir.path() / "file" / "below");
        ASSERT_FALSE(db);
        EXPECT_EQ(db.error().rfind("create app data dir: ", 0), 0u) << db.error();
        EXPECT_FALSE(fs::exists(dir.path() / "file" / "below"));
    }
    {
        fs::create_directories(dir.path() / "garbage");
        // The file lacks SQLite's header. SQLite does not read a file's content when opening it,
        // only at the first access, so the error carries the name of the schema step.
        std::ofstream(dir.path() / "garbage" / "velloran.db") << std::string(4096, 'x');
        auto db = Database::open(dir.path() / "garbage");
        ASSERT_FALSE(db);
        EXPECT_EQ(db.error(), "init schema: file is not a database");
    }
}

TEST(StoreOpen, RemovingATaskRowRemovesItsSubtasks) {
    TempDir dir;
    auto db = Database::open(dir.path());
    ASSERT_TRUE(db);
    ASSERT_TRUE(
        sql::execute(db->connection(),
                     "INSERT INTO tasks (id, title, scheduled_date, created_at, updated_at) "
                     "VALUES ('t', 'x', '2025-01-01', 'c', 'u')"));
    ASSERT_TRUE(sql::execute(db->connection(),
                             "INSERT INTO subtasks (id, task_id, title, created_at) "
                             "VALUES ('s', 't', 'y', 'c')"));
    // The subtask goes only because foreign keys are enforced on this connection. Without
    // enforcement the row would stay behind with a `task_id` that leads nowhere.
    ASSERT_TRUE(sql::execute(db->connection(), "DELETE FROM tasks WHERE id = ?1", "t"));
    auto count = sql::Statement::prepare(db->connection(), "SELECT COUNT(*) FROM subtasks");
    ASSERT_TRUE(count->step().value());
    EXPECT_EQ(count->integer(0).value(), 0);
}

}  // namespace
}  // namespace orvane
