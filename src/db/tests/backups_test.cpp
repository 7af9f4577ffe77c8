// The day's backup, its retention, the trash purge and the backup status.
#include <gtest/gtest.h>

#include <fstream>

#include "db/tests/store_fixture.h"
#include "records/snapshot.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Directory iteration has no defined order, so the names are sorted to let tests compare whole
// lists. Only the top level is listed, and a subfolder would show up by its name too.
std::vector<std::string> folder(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The temporary stream is closed at the end of the statement, so the content is on disk when this
// returns. The parent folder must exist already, because a failed open goes unreported here. The
// default content is no database, which suffices wherever only file names matter.
void touch(const fs::path& path, const std::string& content = "old") {
    std::ofstream(path) << content;
}

// Each task gets one subtask named after it, so a test can see from the two row counts whether
// both tables moved together. An empty `deleted_at` is the live case, a timestamp puts the task in
// the trash. A failed ASSERT leaves only this helper, and the calling test goes on.
void add_task(Database& db, const std::string& id, const std::optional<std::string>& deleted_at) {
    ASSERT_TRUE(
        sql::execute(db.connection(),
                     "INSERT INTO tasks (id, title, scheduled_date, created_at, updated_at, "
                     "deleted_at) VALUES (?1, 'x', '2025-03-01', 'c', 'u', ?2)",
                     id, deleted_at));
    ASSERT_TRUE(sql::execute(db.connection(),
                             "INSERT INTO subtasks (id, task_id, title, created_at) "
                             "VALUES (?1, ?2, 's', 'c')",
                             id + "-s", id));
}

// The table name is joined into the SQL because a parameter can stand for a value but not for an
// identifier. Pass literals only.
std::int64_t count(const sql::Connection& db, const char* table) {
    auto query = sql::Statement::prepare(db, std::string("SELECT COUNT(*) FROM ") + table);
    EXPECT_TRUE(query && query->step().value());
    return query->integer(0).value();
}

TEST(DailyBackup, OneCompleteCopyPerCalendarDay) {
    StoreFixture store("2025-03-10T12:00:00Z");
    add_task(store.db, "t1", std::nullopt);
    const fs::path backups = store.dir.path() / "backups";
    // A leftover under the temporary name must not block the day's copy. The exact folder listing
    // below also proves that it is gone afterwards.
    touch(backups / "velloran-2025-03-10.db.tmp", "half-written leftover");

    ASSERT_TRUE(store.db.daily_backup());
    EXPECT_EQ(folder(backups), std::vector<std::string>{"velloran-2025-03-10.db"});
    {
        // Opening the copy as a database and counting both tables shows that it holds the rows,
        // which the file name alone would not.
        auto copy = sql::Connection::open((backups / "velloran-2025-03-10.db").string(),
                                          SQLITE_OPEN_READONLY);
        ASSERT_TRUE(copy);
        EXPECT_EQ(count(*copy, "tasks"), 1);
        EXPECT_EQ(count(*copy, "subtasks"), 1);
    }

    // A later start the same day copies nothing, even when the store changed since.
    add_task(store.db, "t2", std::nullopt);
    // 12:00 UTC plus six hours is 18:00 UTC, or 19:00 in Berlin, so the calendar date is still
    // 2025-03-10.
    store.clock->advance(std::chrono::hours{6});
    ASSERT_TRUE(store.db.daily_backup());
    EXPECT_EQ(folder(backups), std::vector<std::string>{"velloran-2025-03-10.db"});
    auto copy =
        sql::Connection::open((backups / "velloran-2025-03-10.db").string(), SQLITE_OPEN_READONLY);
    // The store now holds two tasks. A count of one shows that the morning's file was kept and not
    // rewritten.
    EXPECT_EQ(count(*copy, "tasks"), 1);
}

TEST(DailyBackup, NamedByTheCalendarDateNotTheLogicalDay) {
    // 02:00 in Berlin on 2025-03-11: logical day 2025-03-10 under rollover hour 4.
    StoreFixture store("2025-03-11T01:00:00Z");
    // A name taken from the logical day would end in 03-10 here. The UTC date is also 03-11, so
    // this case separates calendar day from logical day, not local date from UTC date.
    ASSERT_TRUE(store.db.daily_backup());
    EXPECT_EQ(folder(store.dir.path() / "backups"),
              std::vector<std::string>{"velloran-2025-03-11.db"});
}

TEST(DailyBackup, KeepsTheNewestSevenByName) {
    StoreFixture store("2025-03-10T12:00:00Z");
    const fs::path backups = store.dir.path() / "backups";
    // Seven dated files, 03-01 to 03-07, already fill the quota before the day's own copy is made.
    for (int day = 1; day <= 7; ++day) {
        touch(backups / ("velloran-2025-03-0" + std::to_string(day) + ".db"));
    }
    // This name has the prefix and suffix of a backup, so it takes up one of the seven places. The
    // next two lack the `.db` ending, so they are neither counted nor removed.
    touch(backups / "velloran-notes.db");
    touch(backups / "readme.txt");
    touch(backups / "velloran-2025-02-01.db.tmp");

    // Nine backups with the day's copy: the two smallest names go.
    ASSERT_TRUE(store.db.daily_backup());
    EXPECT_EQ(folder(backups),
              (std::vector<std::string>{
                  "readme.txt", "velloran-2025-02-01.db.tmp", "velloran-2025-03-03.db",
                  "velloran-2025-03-04.db", "velloran-2025-03-05.db", "velloran-2025-03-06.db",
                  "velloran-2025-03-07.db", "velloran-2025-03-10.db", "velloran-notes.db"}));

    // The reported value is the text between prefix and suffix of the greatest name, not a parsed
    // date. Letters sort after digits, so "notes" beats "2025-03-10".
    DbStatus status = store.db.backup_status();
    EXPECT_EQ(status.backup_count, 7u);
    EXPECT_EQ(status.last_backup_at, "notes");
}

// The store is opened by hand here because the test has to choose the data folder's name itself.
TEST(DailyBackup, TargetPathIsBoundNotQuoted) {
    TempDir dir;
    auto clock = std::make_shared<FixedClock>(at("2025-03-10T12:00:00Z"));
    // The name holds both kinds of quote and a complete statement. Spliced into SQL text, the
    // apostrophe would end the string literal early; bound as a parameter, the name is plain data.
    fs::path data = dir.path() / "it's a \"dir\"; DROP TABLE tasks; --";
    auto db = Database::open(data, StoreTime{clock, zone_named("Europe/Berlin")});
    ASSERT_TRUE(db) << db.error();
    ASSERT_TRUE(db->daily_backup());
    EXPECT_TRUE(fs::is_regular_file(data / "backups" / "velloran-2025-03-10.db"));
    // Counting zero rows still needs the table to exist, so this shows that the DROP in the folder
    // name was not run.
    EXPECT_EQ(count(db->connection(), "tasks"), 0);
}

TEST(DailyBackup, AFailedCopyLeavesNoFileOfTheDay) {
    StoreFixture store("2025-03-10T12:00:00Z");
    const fs::path backups = store.dir.path() / "backups";
    // A folder in the temporary name's place can neither be removed nor written over.
    fs::create_directories(backups / "velloran-2025-03-10.db.tmp");
    // A plain remove succeeds on an empty folder, so this file is what keeps the obstacle in
    // place.
    touch(backups / "velloran-2025-03-10.db.tmp" / "inside");

    auto made = store.db.daily_backup();
    ASSERT_FALSE(made);
    // `rfind` with position 0 tests for a prefix. Only the step's name is pinned, and the rest of
    // the message is left open.
    EXPECT_EQ(made.error().rfind("vacuum backup: ", 0), 0u) << made.error();
    EXPECT_FALSE(fs::exists(backups / "velloran-2025-03-10.db"));

    // Once the obstacle is gone, a retry on the same day succeeds, so a failed attempt does not
    // count as the day's backup.
    fs::remove_all(backups / "velloran-2025-03-10.db.tmp");
    ASSERT_TRUE(store.db.daily_backup());
    EXPECT_TRUE(fs::exists(backups / "velloran-2025-03-10.db"));
}

TEST(Maintenance, PurgesTrashOlderThanThirtyDaysThenBacksUp) {
    StoreFixture store("2025-03-10T12:00:00Z");
    // The limit falls on 2025-02-08T12:00: ten days back from 10 March is 28 February, and twenty
    // more is 8 February. The three dated rows lie a day before it, a day after it and exactly on
    // it, which pins the comparison as strictly older.
    add_task(store.db, "old", "2025-02-07T12:00:00+00:00");     // 31 days ago
    add_task(store.db, "recent", "2025-02-09T12:00:00+00:00");  // 29 days ago
    add_task(store.db, "edge", "2025-02-08T12:00:00+00:00");    // exactly 30 days: kept
    add_task(store.db, "live", std::nullopt);

    // The outcome is judged by its effects: the rows left in both tables and the new file in the
    // folder.
    store.db.run_maintenance();
    std::vector<std::string> ids;
    auto rows = sql::Statement::prepare(store.db.connection(), "SELECT id FROM tasks ORDER BY id");
    while (rows->step().value()) ids.push_back(rows->text(0).value());
    EXPECT_EQ(ids, (std::vector<std::string>{"edge", "live", "recent"}));
    // Four subtasks were added, one per task. Three remain, so the purged task took its own along.
    EXPECT_EQ(count(store.db.connection(), "subtasks"), 3);
    EXPECT_TRUE(fs::exists(store.dir.path() / "backups" / "velloran-2025-03-10.db"));
}

TEST(BackupStatus, ReportsTheFolderAndTheDatabase) {
    StoreFixture store("2025-03-10T12:00:00Z");
    const fs::path backups = store.dir.path() / "backups";

    // An existing but empty folder gives a count of zero and no last backup, while the database
    // itself is reported as fine.
    DbStatus empty = store.db.backup_status();
    EXPECT_TRUE(empty.db_ok);
    EXPECT_EQ(empty.db_path, (store.dir.path() / "velloran.db").string());
    EXPECT_EQ(empty.backup_count, 0u);
    EXPECT_EQ(empty.last_backup_at, std::nullopt);

    for (const char* day : {"2025-03-08", "2025-03-09", "2025-03-10"}) {
        touch(backups / (std::string("velloran-") + day + ".db"));
    }
    DbStatus three = store.db.backup_status();
    EXPECT_EQ(three.backup_count, 3u);
    EXPECT_EQ(three.last_backup_at, "2025-03-10");

    // The folder vanishes while the store is open. The status then reads like that of an empty
    // folder instead of failing.
    fs::remove_all(backups);
    DbStatus missing = store.db.backup_status();
    EXPECT_EQ(missing.backup_count, 0u);
    EXPECT_EQ(missing.last_backup_at, std::nullopt);

    // The day's backup puts the folder back.
    ASSERT_TRUE(store.db.daily_backup());
    EXPECT_EQ(store.db.backup_status().backup_count, 1u);
}

TEST(BackupStatus, BackupNamesNeedThePrefixAndSuffix) {
    // Prefix and suffix are compared with case, and the part between them may be empty or no date
    // at all. A middle part that is not valid UTF-8, such as the lone byte 0xFF, is refused.
    for (auto [name, counts] :
         std::vector<std::pair<std::string, bool>>{{"velloran-2025-03-10.db", true},
                                                   {"velloran-notes.db", true},
                                                   {"velloran-.db", true},
                                                   {"velloran-2025-03-10.db.tmp", false},
                                                   {"Velloran-2025-03-10.db", false},
                                                   {"velloran-2025-03-10.DB", false},
                                                   {"velloran-\xff.db", false},
                                                   {"backup.db", false}}) {
        EXPECT_EQ(is_backup_file_name(name), counts) << name;
    }
}

}  // namespace
}  // namespace orvane
