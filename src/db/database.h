// The task store: one `Database` over one SQLite connection in the data directory. Every operation
// runs under the caller's hold of the DbState lock and never takes a lock itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/local_zone.h"
#include "common/result.h"
#include "db/sqlite.h"

namespace orvane {

struct Task;
struct Settings;
struct DbStatus;

// Where the store takes its time from; tests fix the clock and name the zone.
struct StoreTime {
    std::shared_ptr<const Clock> clock = system_clock();
    std::shared_ptr<const LocalZone> zone = system_local_zone();
};

// Store errors read "<step>: <cause>".
inline std::string step_error(std::string_view step, std::string_view cause) {
    std::string text(step);
    text += ": ";
    text += cause;
    return text;
}

class Database {
  public:
    // Opens (creating when missing) `velloran.db` in the data directory, with its `backups`
    // folder, and brings the schema up to date.
    static Result<Database> open(const std::filesystem::path& data_dir);
    static Result<Database> open(const std::filesystem::path& data_dir, StoreTime time);
    // A read-only connection to the store file of an opened store, for reads beside its writer:
    // it touches neither the schema nor the backups, and every change it tries fails.
    static Result<Database> open_reader(const std::filesystem::path& db_path, StoreTime time);

    Database(Database&&) noexcept = default;
    Database& operator=(Database&&) noexcept = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() = default;

    // ---- Files, connection and time ----

    const sql::Connection& connection() const { return m_connection; }
    const std::filesystem::path& db_path() const { return m_db_path; }
    const std::filesystem::path& backups_dir() const { return m_backups_dir; }
    const Clock& clock() const { return *m_time.clock; }
    const LocalZone& zone() const { return *m_time.zone; }
    const StoreTime& time() const { return m_time; }
    // Counts this connection's commits from now on (`sql::Connection::watch_commits`).
    Result<std::shared_ptr<const std::atomic<std::uint64_t>>> watch_commits() {
        return m_connection.watch_commits();
    }

    // The store's now, and its text in the store's time-stamp form (UTC, "+00:00").
    SysTime now() const { return m_time.clock->now(); }
    std::string now_stamp() const;
    // The store's own logical date of an instant, under `rollover_hour()`.
    std::string logical_date_of(SysTime instant) const;

    // Folds the write-ahead log into the database file and empties it, so that the file alone
    // holds every commit (a copy of `velloran.db` without its -wal file loses nothing).
    Status checkpoint();
    // Checkpoints, then closes the connection even when the checkpoint fails, leaving the
    // emptied -wal and -shm files in place (`sql::Connection::keep_log_files_on_close`): every
    // later operation fails with "the database connection is closed". The checkpoint's error is
    // returned as "checkpoint store: {}".
    Status close();

    // Adds the column to `tasks` when it is missing. Only fixed names and declarations are
    // passed (the column migrations of `open`).
    Status ensure_task_column(std::string_view name, std::string_view declaration);

    // Runs `body` (returning Status or Result<T>) inside one transaction: "BEGIN DEFERRED", then
    // "COMMIT" when the body succeeds, "ROLLBACK" when it or the commit fails. The body's error is
    // returned unchanged; a failed begin or commit reads "<begin_step>: {}" / "<commit_step>: {}".
    // Called inside another transaction it becomes a savepoint of that one.
    template <typename Body>
    std::invoke_result_t<Body&> transaction(std::string_view begin_step,
                                            std::string_view commit_step, Body&& body) {
        auto begun = sql::Transaction::begin(m_connection);
        if (!begun) return fail(step_error(begin_step, begun.error()));
        auto result = body();
        if (!result) return result;  // the transaction rolls back as it goes out of scope
        if (auto committed = begun->commit(); !committed) {
            return fail(step_error(commit_step, committed.error()));
        }
        return result;
    }

    // ---- Settings row ----

    // The stored record, or the defaults when no row exists (nothing is written then).
    Result<Settings> get_settings() const;
    // Normalises the record, stores it whole and returns it as stored.
    Result<Settings> save_settings(Settings settings);
    // Makes and stores a local API token when the stored one is empty or blank.
    Result<Settings> ensure_ai_api_token();
    // Stores a newly drawn token in place of the old one.
    Result<Settings> regenerate_ai_api_token();
    // The stored rollover hour clamped to 0..6; 4 when the settings cannot be read.
    unsigned rollover_hour() const;

    // ---- Daily focus accounting ----

    // Books the task's running interval (from its focusStartedAt to `now`) into the daily focus
    // logs, cut at the logical-day edges, and returns the task's new actualSec. Never fails and
    // does not touch the task row: the caller stores the result in the statement that ends the
    // interval, inside the same transaction.
    std::int64_t accumulate_focus(const Task& task, SysTime now);
    // The same for a bare start time and count, for callers that do not hold a Task.
    std::int64_t accumulate_focus(const std::optional<std::string>& focus_started_at,
                                  std::int64_t actual_sec, SysTime now);
    // Focused seconds of a logical date "YYYY-MM-DD"; 0 for a day without a row or on any error.
    std::int64_t today_focused_sec(std::string_view logical_date) const;

    // ---- Backups and maintenance ----

    // Purges tasks deleted more than 30 days ago, makes the day's backup, then checkpoints;
    // reports nothing.
    void run_maintenance();
    // Writes `backups/velloran-<local date>.db` when that file is missing, then keeps the newest
    // seven backups.
    Status daily_backup();
    // Whether the database answers, its path, the newest backup's date and the backup count.
    DbStatus backup_status() const;

    // ==== Task, subtask, focus and day-plan operations (task_ops.cpp, subtask_ops.cpp,
    // focus_ops.cpp, plan_ops.cpp, recurrence.cpp, export_import.cpp) ====

    // The types below are declared in "records/records.h" and "db/task_ops.h"; the elaborated
    // names declare them in this namespace for the header.

    // Whether setting a focus state may put a task that is not in focus into focus.
    enum class AutoFocus { off, on };

    // -- Tasks (task_ops.cpp) --

    // A pending task with a trimmed title ("任务标题不能为空" when blank), last in the manual
    // order.
    Result<struct Task> create_task(const struct CreateTaskInput& input);
    // The same with its subtasks (blank titles dropped), all in one transaction.
    Result<Task> create_task_with_subtasks(const CreateTaskInput& input,
                                           const std::vector<std::string>& subtask_titles);
    // Creates each item as `create_task_with_subtasks` does, in order, inside one transaction with
    // a savepoint per item: a failing item is undone alone and ends the batch, the tasks before it
    // are kept. The error is a failed begin or commit, after which nothing is stored.
    Result<struct BatchCreation> create_tasks_in_batch(
        const std::vector<struct TaskCreation>& items);
    // Applies the given fields; absent ones keep, null clears the clearable ones.
    Result<Task> update_task(const struct UpdateTaskInput& input);
    // One task by id with its subtasks, deleted or not; "task not found ({id}): {cause}".
    Result<Task> get_task_with_subtasks(std::string_view id) const;
    // Tasks in manual order, then creation time, each with its subtasks, filtered in memory.
    Result<std::vector<Task>> list_tasks(const struct TaskFilter& filter) const;
    // Every subtask, grouped by task id, in one query.
    Result<struct SubtaskMap> list_all_subtasks() const;
    // Takes a task out of the trash.
    Result<Task> restore_task(std::string_view id);
    // Puts a task into the trash; its running focus time is booked and its focus ends.
    Status soft_delete_task(std::string_view id);
    // Gives each listed task its place (from 0) as its manual order, in one transaction.
    Status reorder_tasks(const std::vector<std::string>& ids);

    // -- Subtasks (subtask_ops.cpp) --

    Result<struct Subtask> add_subtask(std::string_view task_id, std::string_view title);
    Status delete_subtask(std::string_view subtask_id);
    // Flips a subtask; with autoCompleteOnSubtasksDone the task then completes or reopens.
    Result<Subtask> toggle_subtask(std::string_view subtask_id);
    Status reorder_subtasks(std::string_view task_id, const std::vector<std::string>& subtask_ids);

    // -- Focus timers, focus state and notify target (focus_ops.cpp) --

    // Starts, pauses or resumes a pending task's timer; at most four tasks are in focus.
    Result<Task> toggle_focus(std::string_view id);
    // Books the running time and takes the task out of focus.
    Result<Task> stop_focus(std::string_view id);
    // The user went away at `at`: pauses every running timer, booking time up to `at`; returns
    // the ids paused. All or nothing.
    Result<std::vector<std::string>> pause_running_focus_at(SysTime at);
    // The user came back: resumes those of the listed tasks that are still paused in focus.
    Result<std::vector<std::string>> resume_focus_after_unlock(const std::vector<std::string>& ids);
    // Before the application exits: pauses every running timer; returns how many.
    Result<std::size_t> pause_all_running_focus();
    // Sets "focusing", "waiting" or "needs_attention" (and their other words) with an optional
    // message and source record.
    Result<Task> set_focus_state(std::string_view id, std::string_view state,
                                 const std::optional<std::string>& message,
                                 const std::optional<struct SourceMetadata>& source,
                                 AutoFocus auto_focus);
    // The task a notification is meant for: by id, else by title, else the latest focused one.
    Result<std::string> resolve_notify_target(const std::optional<std::string>& task_id,
                                              const std::optional<std::string>& title) const;

    // -- Day plan (plan_ops.cpp) --

    // Today's, rolled-over and upcoming tasks, today's focus time, settings and backup status.
    Result<struct Snapshot> get_snapshot(std::string_view logical_today) const;
    // Mode "today", "+1h" / "plus_1h" or "tomorrow".
    Result<Task> defer_task(std::string_view id, std::string_view mode,
                            std::string_view logical_today);
    // Action "move_all" or "abandon_all" on the listed pending tasks, in one transaction.
    Status rollover_tasks(std::string_view action, const std::vector<std::string>& ids,
                          std::string_view logical_today);

    // -- Completion and recurrence (recurrence.cpp) --

    // Completes a task that is not completed (a recurring one gets its next copy) or reopens one.
    Result<Task> toggle_complete(std::string_view id);
    // Brings a task to the wanted state; nothing is written when it is there already.
    Result<Task> set_task_completed(std::string_view id, bool completed);

    // -- Export, import and the Markdown day plan (export_import.cpp) --

    // Every task that is not deleted and the settings (without the API token), as pretty JSON.
    Result<std::string> export_payload() const;
    // Merges a backup document into the store in one transaction; returns its task count.
    Result<std::size_t> import_payload(std::string_view text);
    // The day's plan as a Markdown checklist.
    Result<std::string> daily_summary_markdown(std::string_view logical_today) const;

    // ==== end of task, subtask, focus and day-plan operations ====

  private:
    Database(sql::Connection connection, std::filesystem::path db_path,
             std::filesystem::path backups_dir, StoreTime time);

    // `create_task_with_subtasks` with the new task's manual order given.
    Result<Task> create_task_at(const CreateTaskInput& input,
                                const std::vector<std::string>& subtask_titles,
                                std::int64_t manual_order);

    sql::Connection m_connection;
    std::filesystem::path m_db_path;
    std::filesystem::path m_backups_dir;
    StoreTime m_time;
};

// A backups-folder entry counts as a backup when its name starts with "velloran-" and ends with
// ".db" (so a leftover ".db.tmp" does not).
bool is_backup_file_name(std::string_view name);

}  // namespace orvane
