// Focus timers of the store (start, pause, resume, stop; the away watcher's and the exit's bulk
// pauses), the focus state with its attention message and source record, and the notify target.
#include <algorithm>
#include <functional>

#include "common/time_format.h"
#include "common/try.h"
#include "db/store_errors.h"
#include "db/task_ops_internal.h"

namespace orvane {

using namespace task_ops;

namespace {

// A task that may carry a running timer: pending and not in the trash. The limit of four and the
// automatic pauses only look at such tasks, so no other task may start or resume one.
bool may_run_focus(const Task& task) { return task.status == "pending" && !task.deleted_at; }

// A paused task keeps is_focused and has no start time, so both columns are needed to tell running
// from paused.
bool is_running(const Task& task) { return task.is_focused && task.focus_started_at.has_value(); }

// The stored word of a focus-state word, or none when it is not one.
std::optional<std::string> focus_state_word(std::string_view word) {
    // The match is exact, so callers pass a trimmed, lower-case word. Several given words share
    // one stored word: "alert" and "ready" both become "needs_attention".
    static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
        {"focusing", "focusing"},
        {"focus", "focusing"},
        {"active", "focusing"},
        {"waiting", "waiting"},
        {"wait", "waiting"},
        {"pending_external", "waiting"},
        {"needs_attention", "needs_attention"},
        {"attention", "needs_attention"},
        {"alert", "needs_attention"},
        {"ready", "needs_attention"},
    };
    for (const auto& [given, stored] : kWords) {
        if (word == given) return std::string(stored);
    }
    return std::nullopt;
}

// A source text replaces the stored one only when it is not blank.
std::optional<std::string> merged_source(const std::optional<std::string>& given,
                                         const std::optional<std::string>& stored) {
    // An absent or blank text keeps what is stored, so a source field can be replaced through here
    // but not cleared.
    if (!given) return stored;
    std::string_view trimmed = trim_white_space(*given);
    if (trimmed.empty()) return stored;
    return std::string(trimmed);
}

// Reads every row of a running-timer query before anything is changed.
Result<std::vector<Task>> read_running(const sql::Connection& connection, std::string_view clauses,
                                       std::string_view operation, std::string_view read_step) {
    // `operation` serves only the error texts: "pause_running_focus_at" gives "prepare
    // pause_running_focus_at: {cause}" when the statement cannot be prepared.
    auto query = sql::Statement::prepare(connection, task_select(clauses));
    if (!query) return fail(step_error("prepare " + std::string(operation), query.error()));
    return read_task_rows(*query, "query " + std::string(operation), read_step);
}

// Pauses each running timer at `at` (booked up to it, stamped with it), all in one transaction:
// after a failure every timer still runs, so the caller can try again without paused tasks it
// does not know about. A failed update reads "{step}: {cause}".
Status pause_all_at(Database& db, const std::vector<Task>& running, SysTime at,
                    std::string_view step) {
    // With nothing to pause, no transaction is opened, so this path cannot fail.
    if (running.empty()) return {};
    std::string stamp = store_timestamp(at);
    std::string name(step);
    return db.transaction("begin " + name + " tx", "commit " + name + " tx", [&]() -> Status {
        // accumulate_focus writes the daily logs inside this transaction, so a later failure
        // undoes them along with the task rows. The update leaves is_focused set: the tasks are
        // paused, not stopped, and that is what lets resume_focus_after_unlock find them again.
        for (const Task& task : running) {
            std::int64_t actual_sec = db.accumulate_focus(task, at);
            auto updated =
                sql::execute(db.connection(),
                             "UPDATE tasks SET focus_started_at = NULL, actual_sec = ?1, "
                             "updated_at = ?2 WHERE id = ?3",
                             actual_sec, stamp, task.id);
            if (!updated) return fail(step_error(step, updated.error()));
        }
        return {};
    });
}

}  // namespace

// Picks one of three steps from the two focus columns: not in focus starts, in focus with a start
// time pauses, in focus without one resumes. Starting and resuming set the state back to
// "focusing" and clear the attention message; pausing leaves both as they are.
Result<Task> Database::toggle_focus(std::string_view id) {
    ORVANE_TRY(task, get_task_with_subtasks(id));
    if (!may_run_focus(task)) return fail(std::string(store_error::only_pending_focus));

    SysTime instant = now();
    // One instant serves both the booking and the stamp, so the booked time ends exactly at the
    // stored updated_at.
    std::string stamp = store_timestamp(instant);
    if (!task.is_focused) {
        // Only entering focus is checked against the limit. A paused task still has is_focused set
        // and holds its place, so resuming it needs no check.
        ORVANE_TRY_STATUS(check_focus_limit(m_connection));
        auto started = sql::execute(
            m_connection,
            "UPDATE tasks SET is_focused = 1, focus_started_at = ?1, focus_state = 'focusing', "
            "attention_message = NULL, updated_at = ?1 WHERE id = ?2",
            stamp, id);
        if (!started) return fail(step_error("start focus", started.error()));
    } else if (task.focus_started_at) {
        // The statement's parameters are, in order, the new actual_sec, the stamp and the id;
        // stop_focus passes its statement in the same order.
        ORVANE_TRY_STATUS(
            end_running_interval(*this, task, instant, "pause focus",
                                 "UPDATE tasks SET actual_sec = ?1, focus_started_at = "
                                 "NULL, updated_at = ?2 WHERE id = ?3",
                                 stamp, id));
    } else {
        auto resumed =
            sql::execute(m_connection,
                         "UPDATE tasks SET focus_started_at = ?1, focus_state = 'focusing', "
                         "attention_message = NULL, updated_at = ?1 WHERE id = ?2",
                         stamp, id);
        if (!resumed) return fail(step_error("resume focus", resumed.error()));
    }
    // Read again, so the caller gets the row as stored, not the copy from before the update.
    return get_task_with_subtasks(id);
}

// Unlike toggle_focus, this does not ask for a pending task outside the trash, so leaving focus
// works in any status. It also resets the focus state and drops the attention message, so the next
// start begins without them.
Result<Task> Database::stop_focus(std::string_view id) {
    ORVANE_TRY(task, get_task_with_subtasks(id));
    SysTime instant = now();
    std::string stamp = store_timestamp(instant);
    ORVANE_TRY_STATUS(end_running_interval(
        *this, task, instant, "stop focus",
        "UPDATE tasks SET actual_sec = ?1, is_focused = 0, focus_started_at = NULL, "
        "focus_state = 'focusing', attention_message = NULL, updated_at = ?2 WHERE id = ?3",
        stamp, id));
    return get_task_with_subtasks(id);
}

// `at` may lie in the past, when the user actually left. A timer started at 09:40 and paused at
// 10:00 books 1200 s even if the call comes later; one started after `at` books nothing but is
// paused all the same.
Result<std::vector<std::string>> Database::pause_running_focus_at(SysTime at) {
    ORVANE_TRY(running, read_running(m_connection,
                                     "WHERE deleted_at IS NULL AND status = 'pending' AND "
                                     "is_focused = 1 AND focus_started_at IS NOT NULL",
                                     "pause_running_focus_at", "read running focus task"));
    if (auto paused = pause_all_at(*this, running, at, "pause focus at timestamp"); !paused) {
        return fail(paused.error());
    }
    // Collected only after the commit, so the ids name timers that really are paused. They can be
    // handed to resume_focus_after_unlock.
    std::vector<std::string> ids;
    for (const Task& task : running) ids.push_back(task.id);
    return ids;
}

Result<std::vector<std::string>> Database::resume_focus_after_unlock(
    const std::vector<std::string>& ids) {
    std::vector<std::string> resumed;
    if (ids.empty()) return resumed;
    std::string stamp = now_stamp();
    auto done = transaction(
        "begin resume focus after unlock tx", "commit resume focus after unlock tx",
        [&]() -> Status {
            // Each task is read afresh inside the transaction, because it may have been stopped,
            // completed, deleted or resumed since the pause. Such tasks are passed over without an
            // error. An id listed twice is resumed once: the second read already sees a running
            // timer.
            for (const std::string& id : ids) {
                auto task = get_task_with_subtasks(id);
                // A task that cannot be read is skipped, so one vanished id does not keep the
                // others paused.
                if (!task) continue;
                bool paused_in_focus = task->is_focused && !task->focus_started_at;
                if (!may_run_focus(*task) || !paused_in_focus) continue;
                // Only the start time and the stamp change here; focus_state and attention_message
                // stay as they were, unlike a resume through toggle_focus.
                auto updated = sql::execute(
                    m_connection,
                    "UPDATE tasks SET focus_started_at = ?1, updated_at = ?1 WHERE id = ?2", stamp,
                    id);
                if (!updated) return fail(step_error("resume focus after unlock", updated.error()));
                resumed.push_back(id);
            }
            return {};
        });
    // On failure the ids gathered so far are dropped with the transaction, since none of those
    // timers was resumed.
    if (!done) return fail(done.error());
    return resumed;
}

Result<std::size_t> Database::pause_all_running_focus() {
    // Wider than the query of pause_running_focus_at: status and is_focused are not tested, so any
    // start time on a task outside the trash is ended.
    ORVANE_TRY(running, read_running(m_connection,
                                     "WHERE deleted_at IS NULL AND focus_started_at IS NOT NULL",
                                     "pause_all_running_focus", "read running task"));
    if (auto paused = pause_all_at(*this, running, now(), "pause running focus on exit"); !paused) {
        return fail(paused.error());
    }
    return running.size();
}

// Validates the word and the task first, then works out the new column values, and writes them
// with one update. "focusing" starts or keeps the timer of a task in focus; the other two states
// book the running time and pause it.
Result<Task> Database::set_focus_state(std::string_view id, std::string_view state,
                                       const std::optional<std::string>& message,
                                       const std::optional<SourceMetadata>& source,
                                       AutoFocus auto_focus) {
    // Trimming and lower-casing come before the lookup, so " Alert " is accepted and stored as
    // "needs_attention".
    std::string word = ascii_lower(trim_white_space(state));
    std::optional<std::string> focus_state = focus_state_word(word);
    if (!focus_state) {
        return fail("Invalid focusState '" + word +
                    "'. Expected focusing, waiting, or needs_attention");
    }

    ORVANE_TRY(task, get_task_with_subtasks(id));
    if (!may_run_focus(task)) return fail(std::string(store_error::only_pending_focus_state));
    bool focus_on = auto_focus == AutoFocus::on;
    // The limit matters only when this call itself brings the task into focus. With AutoFocus::off
    // an unfocused task stays out of focus and just takes the new state.
    if (focus_on && !task.is_focused) {
        ORVANE_TRY_STATUS(check_focus_limit(m_connection));
    }

    SysTime instant = now();
    std::string stamp = store_timestamp(instant);
    bool is_focused = focus_on || task.is_focused;
    bool focusing = *focus_state == "focusing";

    // The column is overwritten on every call: "focusing", a missing message and a blank one all
    // store NULL, so an old message does not outlive the state it belonged to.
    std::optional<std::string> attention_message;
    if (!focusing && message) {
        std::string_view trimmed = trim_white_space(*message);
        if (!trimmed.empty()) attention_message = std::string(trimmed);
    }

    // Starts from the stored record, so without a source the update writes the same values back.
    SourceMetadata merged{task.source_app, task.source_bundle_id, task.source_window_title,
                          task.source_pid, task.source_cwd};
    if (source) {
        merged.source_app = merged_source(source->source_app, task.source_app);
        merged.source_bundle_id = merged_source(source->source_bundle_id, task.source_bundle_id);
        merged.source_window_title =
            merged_source(source->source_window_title, task.source_window_title);
        // The process id is not text, so being present is enough to replace the stored one.
        if (source->source_pid) merged.source_pid = source->source_pid;
        merged.source_cwd = merged_source(source->source_cwd, task.source_cwd);
    }

    // The daily-log booking and the task update must land together; otherwise a failed update
    // would leave time in the logs that the task never received.
    auto written =
        transaction("begin set focus state tx", "commit set focus state tx", [&]() -> Status {
            // Stays empty unless the task is focusing and in focus, and writing it empty is what
            // pauses the timer. Going to "waiting" at 09:10 with a start of 09:00 and 300 s
            // counted stores 900 s and no start time.
            std::optional<std::string> focus_started_at;
            std::int64_t actual_sec = task.actual_sec;
            if (focusing) {
                if (is_focused) {
                    // A running timer keeps its old start, so repeating "focusing" neither loses
                    // nor books time; a paused or newly focused task starts at this call's stamp.
                    focus_started_at = is_running(task) ? task.focus_started_at
                                                        : std::optional<std::string>(stamp);
                }
            } else {
                // Waiting for someone else: the running interval ends and the timer pauses.
                actual_sec = accumulate_focus(task, instant);
            }
            auto updated = sql::execute(
                m_connection,
                "UPDATE tasks SET is_focused = ?1, focus_started_at = ?2, actual_sec = ?3, "
                "focus_state = ?4, attention_message = ?5, source_app = ?6, source_bundle_id = ?7, "
                "source_window_title = ?8, source_pid = ?9, source_cwd = ?10, updated_at = ?11 "
                "WHERE id = ?12",
                is_focused, focus_started_at, actual_sec, *focus_state, attention_message,
                merged.source_app, merged.source_bundle_id, merged.source_window_title,
                merged.source_pid, merged.source_cwd, stamp, id);
            if (!updated) return fail(step_error("set focus state", updated.error()));
            return {};
        });
    if (!written) return fail(written.error());
    return get_task_with_subtasks(id);
}

Result<std::string> Database::resolve_notify_target(const std::optional<std::string>& task_id,
                                                    const std::optional<std::string>& title) const {
    // A non-blank id settles the matter: an unknown one is an error and does not fall back to the
    // title. The task only has to exist; its status is not checked. A blank id counts as not
    // given.
    if (task_id) {
        std::string_view trimmed = trim_white_space(*task_id);
        if (!trimmed.empty()) {
            ORVANE_TRY_STATUS(get_task_with_subtasks(trimmed));
            return std::string(trimmed);
        }
    }

    TaskFilter pending;
    pending.status = "pending";
    ORVANE_TRY(candidates, list_tasks(pending));

    if (title) {
        std::string_view trimmed = trim_white_space(*title);
        if (!trimmed.empty()) {
            // Only ASCII letters are folded, so other letters must match in their exact case.
            std::string needle = ascii_lower(trimmed);
            auto equal = [&](const Task& task) { return ascii_lower(task.title) == needle; };
            auto contains = [&](const Task& task) {
                return ascii_lower(task.title).find(needle) != std::string::npos;
            };
            auto focused = [](const Task& task) { return task.is_focused; };
            auto any = [](const Task&) { return true; };
            using Test = std::function<bool(const Task&)>;
            // Equality outranks focus, and focus only decides between equally good matches. For
            // "report", an unfocused "Report" is chosen over a focused "Report draft". Within a
            // pass the first task in list order wins.
            const std::pair<Test, Test> passes[] = {
                {focused, equal}, {any, equal}, {focused, contains}, {any, contains}};
            for (const auto& [which, match] : passes) {
                for (const Task& task : candidates) {
                    if (which(task) && match(task)) return task.id;
                }
            }
            // A title that matches nothing is an error; falling through to the focused task would
            // notify one the caller did not mean.
            return fail("No pending task matching title '" + std::string(trimmed) + "'");
        }
    }

    // The pointers refer into `candidates`, which must stay unchanged until the id has been copied
    // out. Paused tasks count as focused here.
    std::vector<const Task*> focused;
    for (const Task& task : candidates) {
        if (task.is_focused) focused.push_back(&task);
    }
    if (focused.empty()) return fail("No focused task found; pass a task ID or --title");
    // Stamps are compared as text, greatest first. The stable sort leaves tasks with equal stamps
    // in list order, so the choice is repeatable.
    std::stable_sort(focused.begin(), focused.end(),
                     [](const Task* a, const Task* b) { return a->updated_at > b->updated_at; });
    return focused.front()->id;
}

}  // namespace orvane
