// Whole-task reads and the priority and recurrence normalisers.
#include "db/task_rows.h"

#include <gtest/gtest.h>

#include "db/text_rules.h"

namespace orvane {
namespace {

// Checks two separate things: the text normalisers, called directly, and the mapping of a whole
// tasks row to a Task. The row tests share one path: an unconstrained in-memory table is created,
// one fixed row is inserted, an UPDATE may alter it, and the row is then stepped and mapped.
// Values that the normalisers would change, such as 'p2' and 'Daily', must come out of the row
// mapping untouched, so reading a row is kept apart from cleaning up input.
TEST(Normalizers, PriorityIsCapitalisedButNeverTrimmed) {
    // The padded inputs show the fallback at work: " P1" equals none of the four accepted words as
    // a whole string, so it becomes P2 and not P1. The last input starts with a full-width letter,
    // several bytes in UTF-8, which ASCII capitalising cannot turn into a plain P.
    for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{{"p1", "P1"},
                                                                           {"P3", "P3"},
                                                                           {"p0", "P0"},
                                                                           {" P1", "P2"},
                                                                           {"P1 ", "P2"},
                                                                           {"P4", "P2"},
                                                                           {"high", "P2"},
                                                                           {"", "P2"},
                                                                           {"Ｐ1", "P2"}}) {
        EXPECT_EQ(normalize_priority(in), out) << "[" << in << "]";
    }
}

TEST(Normalizers, RecurrenceIsTrimmedAndLowerCased) {
    using Opt = std::optional<std::string>;
    // Trimming touches only the ends, so "dai ly" keeps its inner space and matches no word.
    // U+3000 and U+00A0 are white space that an ASCII-only trim would leave in place. A value of
    // spaces trims to an empty word, which gives none just as a missing value does.
    for (auto [in, out] : std::vector<std::pair<Opt, Opt>>{{" Daily ", "daily"},
                                                           {"WEEKDAYS", "weekdays"},
                                                           {"weekly\n", "weekly"},
                                                           {"\u3000weekly\u00A0", "weekly"},
                                                           {"monthly", std::nullopt},
                                                           {"", std::nullopt},
                                                           {"   ", std::nullopt},
                                                           {std::nullopt, std::nullopt},
                                                           {"dai ly", std::nullopt}}) {
        EXPECT_EQ(normalize_recurrence(in), out) << in.value_or("none");
    }
    EXPECT_EQ(trim_white_space("\t\u2003 a b \u202F\r\n"), "a b");
    EXPECT_EQ(trim_white_space("\u3000"), "");
}

// A table with the 25 columns and no constraints, so each storage class can be put anywhere.
sql::Connection loose_tasks_table() {
    // Opening ":memory:" gives a new, empty database, so no test sees rows left by another.
    auto db = sql::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    EXPECT_TRUE(db);
    EXPECT_TRUE(db->execute_script(
        "CREATE TABLE tasks (id, title, priority, estimated_min, start_at, due_at, notes, "
        "scheduled_date, status, is_focused, focus_started_at, focus_state, attention_message, "
        "source_app, source_bundle_id, source_window_title, source_pid, source_cwd, actual_sec, "
        "manual_order, created_at, updated_at, completed_at, deleted_at, recurrence);"));
    // The connection is moved out to the caller because SQLite drops an in-memory database when
    // its connection closes.
    return std::move(*db);
}

// The values follow the column order of the table. is_focused is 2 and focus_state is NULL on
// purpose: the mapping test expects any such nonzero flag to read as true and the missing state to
// read as "focusing".
constexpr const char* kPlainRow =
    "INSERT INTO tasks VALUES ('t1', 'Write', 'p2', 25, '2025-03-10T09:00:00Z', NULL, 'n', "
    "'2025-03-10', 'pending', 2, NULL, NULL, NULL, 'Code', NULL, NULL, 4242, '/w', 60, 3, 'c', "
    "'u', NULL, NULL, 'Daily')";

Result<Task> read_only_row(const sql::Connection& db) {
    auto rows = sql::Statement::prepare(db, task_select("ORDER BY id"));
    EXPECT_TRUE(rows);
    EXPECT_TRUE(rows->step().value());
    return row_to_task(*rows);
}

TEST(TaskRows, MapsEveryColumnAsStoredWithoutNormalising) {
    auto db = loose_tasks_table();
    ASSERT_TRUE(db.execute_script(kPlainRow));
    auto task = read_only_row(db);
    ASSERT_TRUE(task) << task.error();
    Task expected;
    expected.id = "t1";
    expected.title = "Write";
    expected.priority = "p2";
    expected.estimated_min = 25;
    expected.start_at = "2025-03-10T09:00:00Z";
    expected.notes = "n";
    expected.scheduled_date = "2025-03-10";
    expected.status = "pending";
    expected.is_focused = true;
    expected.focus_state = "focusing";
    expected.source_app = "Code";
    expected.source_pid = 4242;
    expected.source_cwd = "/w";
    expected.actual_sec = 60;
    expected.manual_order = 3;
    expected.created_at = "c";
    expected.updated_at = "u";
    expected.recurrence = "Daily";
    // Fields not set above keep the defaults of Task, so this comparison also covers the NULL
    // columns, such as due_at and completed_at.
    EXPECT_EQ(*task, expected);
}

TEST(TaskRows, TextBeyondAsciiIsReadAsStored) {
    auto db = loose_tasks_table();
    ASSERT_TRUE(db.execute_script(kPlainRow));
    // Non-ASCII bytes at the start, after a whole 8-byte run and in the last bytes.
    ASSERT_TRUE(
        db.execute_script("UPDATE tasks SET title = '写季度报告', notes = 'eight by then ✓', "
                          "source_cwd = '/home/rené', focus_state = 'needs_attention'"));
    auto task = read_only_row(db);
    ASSERT_TRUE(task) << task.error();
    EXPECT_EQ(task->title, "写季度报告");
    EXPECT_EQ(task->notes, "eight by then ✓");
    EXPECT_EQ(task->source_cwd, "/home/rené");
    EXPECT_EQ(task->focus_state, "needs_attention");
    EXPECT_EQ(task->recurrence, "Daily");
}

TEST(TaskRows, AValueOfTheWrongStorageClassFailsTheRow) {
    struct Case {
        const char* change;
        const char* error;
    };
    // The columns have no declared type, so SQLite stores '60' as Text; an INTEGER column would
    // convert it to 60 and the case would vanish. Indexes count from zero, which makes title 1.
    // The two CAST values do have the Text class but are not UTF-8: 0xff is never valid, and 0xc3
    // opens a two-byte sequence that has no second byte, here after twelve valid bytes.
    for (const Case& c : std::vector<Case>{
             {"UPDATE tasks SET estimated_min = 2.5",
              "Invalid column type Real at index: 3, name: estimated_min, expected Integer"},
             {"UPDATE tasks SET title = NULL",
              "Invalid column type Null at index: 1, name: title, expected Text"},
             {"UPDATE tasks SET actual_sec = '60'",
              "Invalid column type Text at index: 18, name: actual_sec, expected Integer"},
             {"UPDATE tasks SET notes = x'6e'",
              "Invalid column type Blob at index: 6, name: notes, expected Text"},
             {"UPDATE tasks SET is_focused = NULL",
              "Invalid column type Null at index: 9, name: is_focused, expected Integer"},
             {"UPDATE tasks SET notes = CAST(x'ff' AS TEXT)",
              "Invalid UTF-8 text at index: 6, name: notes"},
             {"UPDATE tasks SET title = 'twelve bytes' || CAST(x'c3' AS TEXT)",
              "Invalid UTF-8 text at index: 1, name: title"},
             {"UPDATE tasks SET source_pid = 'pid'",
              "Invalid column type Text at index: 16, name: source_pid, expected Integer"},
         }) {
        // Each case gets its own table, so the error it reports comes from its own change alone.
        auto db = loose_tasks_table();
        ASSERT_TRUE(db.execute_script(kPlainRow));
        ASSERT_TRUE(db.execute_script(c.change));
        auto task = read_only_row(db);
        ASSERT_FALSE(task) << c.change;
        EXPECT_EQ(task.error(), c.error);
    }
}

}  // namespace
}  // namespace orvane
