// Helpers of the task-operation suites: making tasks, reading raw columns and focus logs, and
// making a chosen statement fail so that all-or-nothing behaviour can be seen.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "db/task_ops.h"
#include "db/tests/store_fixture.h"
#include "records/records.h"

namespace orvane::ops_test {

using Logs = std::map<std::string, std::int64_t>;

inline Logs focus_logs(const Database& db) {
    Logs result;
    auto rows = sql::Statement::prepare(db.connection(),
                                        "SELECT logical_date, focused_sec FROM daily_focus_logs");
    while (rows->step().value()) result[rows->text(0).value()] = rows->integer(1).value();
    return result;
}

inline void exec(const Database& db, const std::string& sql) {
    auto ran = db.connection().execute_script(sql);
    ASSERT_TRUE(ran) << ran.error();
}

// The first column of the first row as text (NULL reads "NULL").
inline std::string value_of(const Database& db, const std::string& sql) {
    auto query = sql::Statement::prepare(db.connection(), sql);
    EXPECT_TRUE(query) << (query ? "" : query.error());
    if (!query || !query->step().value_or(false)) return "<no row>";
    if (query->is_null(0)) return "NULL";
    auto text = sqlite3_column_text(query->handle(), 0);
    return reinterpret_cast<const char*>(text);
}

inline std::int64_t count_of(const Database& db, const std::string& sql) {
    return std::stoll(value_of(db, sql));
}

inline Task make_task(Database& db, const std::string& title,
                      const std::string& scheduled_date = "2025-03-10") {
    CreateTaskInput input;
    input.title = title;
    input.scheduled_date = scheduled_date;
    auto task = db.create_task(input);
    EXPECT_TRUE(task) << (task ? "" : task.error());
    return task.value_or(Task{});
}

// Sets raw columns of a task row, e.g. set_columns(db, id, "focus_started_at = '...'").
inline void set_columns(const Database& db, const std::string& id, const std::string& assignments) {
    exec(db, "UPDATE tasks SET " + assignments + " WHERE id = '" + id + "'");
}

// Puts a task into focus with a timer running since `since`.
inline void run_focus(const Database& db, const std::string& id, const std::string& since) {
    set_columns(db, id, "is_focused = 1, focus_started_at = '" + since + "'");
}

// Makes every statement of the kind on the table fail while `when` holds for the row.
inline void fail_when(const Database& db, const std::string& event, const std::string& table,
                      const std::string& when) {
    static int counter = 0;
    exec(db, "CREATE TRIGGER fail_" + std::to_string(++counter) + " BEFORE " + event + " ON " +
                 table + " WHEN " + when + " BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
}

inline void clear_failures(const Database& db) {
    std::vector<std::string> names;
    auto rows = sql::Statement::prepare(db.connection(),
                                        "SELECT name FROM sqlite_master WHERE type = 'trigger'");
    while (rows->step().value()) names.push_back(rows->text(0).value());
    for (const auto& name : names) exec(db, "DROP TRIGGER " + name);
}

inline Task read(const Database& db, const std::string& id) {
    auto task = db.get_task_with_subtasks(id);
    EXPECT_TRUE(task) << (task ? "" : task.error());
    return task.value_or(Task{});
}

inline void set_auto_complete(Database& db, bool on) {
    Settings settings = settings_default();
    settings.auto_complete_on_subtasks_done = on;
    ASSERT_TRUE(db.save_settings(settings));
}

}  // namespace orvane::ops_test
