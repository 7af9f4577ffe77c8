// Opening the store: its files, the connection settings, the schema and the column migrations.
#include "db/database.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/data_dir.h"
#include "common/time_format.h"

namespace orvane {

namespace {

namespace fs = std::filesystem;

// SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX (0x8046):
// one connection, serialised by the DbState lock rather than SQLite's own mutex.
constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

// The readers share the writer's file: read-only, and serialised by their own holders.
constexpr int kReaderFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;

// `sqlite3_error_offset` (3.38) is the newest interface the store relies on.
constexpr int kOldestSqlite = 3038000;

// The last three indexes serve the reads that run on every request: the task list and the next
// manual order walk idx_tasks_live_order instead of scanning and sorting the table, the day plan's
// upcoming and rolled-over tasks come from one range of idx_tasks_live_plan, and a task's
// subtasks come from idx_subtasks_task_order already in their order.
// Temporary tables, indexes and statement journals stay in memory: a batch of thousands of inserts
// otherwise writes its statement journal to a temporary file, hundreds of thousands of small
// writes. They hold nothing that must survive: the WAL carries every commit.
constexpr std::string_view kSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
PRAGMA temp_store = MEMORY;
PRAGMA cache_size = -65536;
PRAGMA busy_timeout = 5000;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS tasks (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    priority TEXT NOT NULL DEFAULT 'P2',
    estimated_min INTEGER,
    start_at TEXT,
    due_at TEXT,
    notes TEXT,
    scheduled_date TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending',
    is_focused INTEGER NOT NULL DEFAULT 0,
    focus_started_at TEXT,
    focus_state TEXT NOT NULL DEFAULT 'focusing',
    attention_message TEXT,
    source_app TEXT,
    source_bundle_id TEXT,
    source_window_title TEXT,
    source_pid INTEGER,
    source_cwd TEXT,
    actual_sec INTEGER NOT NULL DEFAULT 0,
    manual_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    completed_at TEXT,
    deleted_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_tasks_scheduled_date ON tasks(scheduled_date);
CREATE INDEX IF NOT EXISTS idx_tasks_status ON tasks(status);
CREATE TABLE IF NOT EXISTS subtasks (
    id TEXT PRIMARY KEY,
    task_id TEXT NOT NULL,
    title TEXT NOT NULL,
    completed INTEGER NOT NULL DEFAULT 0,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    FOREIGN KEY(task_id) REFERENCES tasks(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_subtasks_task_id ON subtasks(task_id);
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS daily_focus_logs (
    logical_date TEXT PRIMARY KEY,
    focused_sec INTEGER NOT NULL DEFAULT 0,
    updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_tasks_live_order
    ON tasks(manual_order, created_at) WHERE deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS idx_tasks_live_plan
    ON tasks(status, scheduled_date, manual_order, created_at) WHERE deleted_at IS NULL;
CREATE INDEX IF NOT EXISTS idx_subtasks_task_order ON subtasks(task_id, sort_order, created_at);
)sql";

// Columns added after the first schema, in the order they are appended to an older table.
struct ColumnMigration {
    std::string_view name;
    std::string_view declaration;
};
constexpr std::array<ColumnMigration, 10> kTaskColumnMigrations{{
    {"start_at", "TEXT"},
    {"notes", "TEXT"},
    {"focus_state", "TEXT NOT NULL DEFAULT 'focusing'"},
    {"attention_message", "TEXT"},
    {"source_app", "TEXT"},
    {"source_bundle_id", "TEXT"},
    {"source_window_title", "TEXT"},
    {"source_pid", "INTEGER"},
    {"source_cwd", "TEXT"},
    {"recurrence", "TEXT"},
}};

bool is_plain_identifier(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

Database::Database(sql::Connection connection, fs::path db_path, fs::path backups_dir,
                   StoreTime time)
    : m_connection(std::move(connection)),
      m_db_path(std::move(db_path)),
      m_backups_dir(std::move(backups_dir)),
      m_time(std::move(time)) {}

Result<Database> Database::open(const fs::path& data_dir) { return open(data_dir, StoreTime{}); }

Result<Database> Database::open(const fs::path& data_dir, StoreTime time) {
    if (!time.clock) time.clock = system_clock();
    if (!time.zone) time.zone = system_local_zone();

    // An absolute path never starts with "file:", so the URI flag cannot reinterpret it.
    std::error_code error;
    fs::path dir = fs::absolute(data_dir, error);
    if (error) return fail(step_error("create app data dir", error.message()));
    if (auto made = create_private_dir(dir); !made) {
        return fail(step_error("create app data dir", made.error()));
    }

    fs::path db_path = dir / "velloran.db";
    fs::path backups_dir = dir / "backups";
    if (auto made = create_private_dir(backups_dir); !made) {
        return fail(step_error("create backup dir", made.error()));
    }

    if (sqlite3_libversion_number() < kOldestSqlite) {
        return fail(step_error(
            "open sqlite",
            std::string("SQLite 3.38 or later is required, found ") + sqlite3_libversion()));
    }
    auto connection = sql::Connection::open(db_path.string(), kOpenFlags);
    if (!connection) return fail(step_error("open sqlite", connection.error()));

    if (auto schema = connection->execute_script(kSchema); !schema) {
        return fail(step_error("init schema", schema.error()));
    }

    Database database(std::move(*connection), std::move(db_path), std::move(backups_dir),
                      std::move(time));
    for (const auto& migration : kTaskColumnMigrations) {
        if (auto migrated = database.ensure_task_column(migration.name, migration.declaration);
            !migrated) {
            return fail(migrated.error());
        }
    }
    return database;
}

Result<Database> Database::open_reader(const fs::path& db_path, StoreTime time) {
    if (!time.clock) time.clock = system_clock();
    if (!time.zone) time.zone = system_local_zone();
    auto connection = sql::Connection::open(db_path.string(), kReaderFlags);
    if (!connection) return fail(step_error("open sqlite reader", connection.error()));
    // A reader waits for nothing in WAL mode but the rare moments the WAL is reset.
    if (auto set = connection->execute_script("PRAGMA busy_timeout = 5000;\n"
                                              "PRAGMA temp_store = MEMORY;");
        !set) {
        return fail(step_error("open sqlite reader", set.error()));
    }
    return Database(std::move(*connection), db_path, db_path.parent_path() / "backups",
                    std::move(time));
}

Status Database::ensure_task_column(std::string_view name, std::string_view declaration) {
    {
        // Finalised before the ALTER below: an active read of the table would lock it.
        auto info = sql::Statement::prepare(m_connection, "PRAGMA table_info(tasks)");
        if (!info) return fail(step_error("pragma table_info(tasks)", info.error()));
        while (true) {
            auto row = info->step();
            if (!row) return fail(step_error("next pragma row", row.error()));
            if (!*row) break;
            auto column = info->text(1);
            if (!column) return fail(step_error("read column name", column.error()));
            if (*column == name) return {};
        }
    }

    std::string migrate_step = "migrate " + std::string(name);
    if (!is_plain_identifier(name)) return fail(step_error(migrate_step, "invalid column name"));
    std::string alter = "ALTER TABLE tasks ADD COLUMN ";
    alter += name;
    alter += ' ';
    alter += declaration;
    if (auto altered = sql::execute(m_connection, alter); !altered) {
        return fail(step_error(migrate_step, altered.error()));
    }
    return {};
}

Status Database::checkpoint() {
    if (auto done = m_connection.checkpoint_truncate(); !done) {
        return fail(step_error("checkpoint store", done.error()));
    }
    return {};
}

Status Database::close() {
    Status checkpointed = checkpoint();
    m_connection.keep_log_files_on_close();
    m_connection.close();
    return checkpointed;
}

std::string Database::now_stamp() const { return store_timestamp(now()); }

}  // namespace orvane
