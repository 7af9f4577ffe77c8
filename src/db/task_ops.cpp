// Task operations of the store: create, edit, read, list, order, delete and restore, plus the text
// and row helpers that the other operation files share.
#include <locale.h>
#include <wctype.h>

#include <utility>

#include "common/time_format.h"
#include "common/try.h"
#include "common/unicode_text.h"
#include "common/uuid.h"
#include "db/store_errors.h"
#include "db/task_ops_internal.h"

namespace orvane {

namespace task_ops {

namespace {

// The C library's Unicode case tables, independent of the process locale.
locale_t utf8_ctype() {
    // The function-local static makes newlocale run once, and later calls reuse the handle for the
    // life of the process. A failed call leaves a zero handle, which unicode_lower tests for
    // before using it.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

// Walks the text one decoded step at a time and lowers each character on its own, so the result
// can differ in byte length from the input. "É" (U+00C9) becomes "é" (U+00E9), while a byte
// sequence that does not decode is kept, so no input makes this fail.
std::string unicode_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    locale_t locale = utf8_ctype();
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = decode_utf8_at(text, i);
        const std::string_view bytes = text.substr(i, step.length);
        i += step.length;
        if (!step.valid) {
            out.append(bytes);  // not a character: copied through as it was
            continue;
        }
        const char32_t cp = step.code_point;
        // ASCII letters are lowered by arithmetic, without a locale lookup: 'Q' is 81, and 81 - 65
        // + 97 gives 113, 'q'.
        if (cp < 0x80) {
            out += (cp >= 'A' && cp <= 'Z') ? static_cast<char>(cp - 'A' + 'a')
                                            : static_cast<char>(cp);
            continue;
        }
        char32_t lower = cp;
        // Without the locale, characters beyond ASCII stay as they are, so a search still works
        // but is case-sensitive for them.
        if (locale != static_cast<locale_t>(0)) {
            lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale));
        }
        append_utf8(out, lower);
    }
    return out;
}

// Fields are filled by position, so this argument order must stay in step with kSubtaskColumns.
// Two text columns swapped in one place alone would still read without an error and land in the
// wrong fields.
Result<Subtask> read_subtask(const sql::Statement& statement) {
    Subtask subtask;
    if (auto read = read_fields(statement, subtask.id, subtask.task_id, subtask.title,
                                subtask.completed, subtask.sort_order, subtask.created_at);
        !read) {
        return fail(read.error());
    }
    return subtask;
}

namespace {

// Collects the rows for both list readers below; they differ just in the row type and the mapper
// passed as `read`. When a row fails, the rows gathered so far are dropped and the caller gets the
// error alone.
template <typename Row, typename Read>
Result<std::vector<Row>> read_rows(sql::Statement& statement, std::string_view query_step,
                                   std::string_view read_step, Read read) {
    std::vector<Row> rows;
    auto each = for_each_row(statement, query_step, read_step, read,
                             [&](Row&& row) { rows.push_back(std::move(row)); });
    if (!each) return fail(each.error());
    return rows;
}

}  // namespace

Result<std::vector<Subtask>> read_subtask_rows(sql::Statement& statement,
                                               std::string_view query_step,
                                               std::string_view read_step) {
    return read_rows<Subtask>(statement, query_step, read_step, read_subtask);
}

Result<std::vector<Task>> read_task_rows(sql::Statement& statement, std::string_view query_step,
                                         std::string_view read_step) {
    return read_rows<Task>(statement, query_step, read_step, row_to_task);
}

// The clauses become part of the SQL text itself, so callers write values as placeholders such as
// ?1 and bind them when preparing the statement.
std::string subtask_select(std::string_view clauses) {
    std::string sql = "SELECT ";
    sql += kSubtaskColumns;
    sql += " FROM subtasks ";
    sql += clauses;
    return sql;
}

// The count is taken from the table on each call. Three focused tasks pass and four are refused,
// so a caller that is about to focus one more task has to ask before it does so.
Status check_focus_limit(const sql::Connection& connection) {
    auto count = sql::Statement::prepare(
        connection,
        "SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL AND status = 'pending' AND "
        "is_focused = 1");
    // A count that cannot be prepared or stepped returns success, which keeps a read problem from
    // blocking the user's action.
    if (!count) return {};
    auto row = count->step();
    if (!row || !*row) return {};
    auto focused = count->integer(0);
    if (focused && *focused >= kFocusLimit)
        return fail(std::string(store_error::focus_limit_reached));
    return {};
}

// COALESCE turns the NULL maximum of an empty table into -1, so the first task gets 0; with a
// highest order of 7 the next is 8. Deleted tasks are left out, so a new task may share its number
// with a deleted one. If that one is restored, created_at breaks the tie in list_tasks.
std::int64_t next_manual_order(const sql::Connection& connection) {
    auto query = sql::Statement::prepare(
        connection,
        "SELECT COALESCE(MAX(manual_order), -1) + 1 FROM tasks WHERE deleted_at IS NULL");
    if (!query) return 0;
    auto row = query->step();
    if (!row || !*row) return 0;
    auto next = query->integer(0);
    return next ? *next : 0;
}

}  // namespace task_ops

using namespace task_ops;

namespace {

// The title rule: trimmed of white space; nothing left is refused.
Result<std::string> trimmed_title(std::string_view title) {
    std::string_view trimmed = trim_white_space(title);
    if (trimmed.empty())
        return fail(ErrorKind::invalid_input, std::string(store_error::empty_title));
    return std::string(trimmed);
}

// The task a creation stores, built before its insert. A create answers with this record rather
// than reading the new rows back: it holds exactly what a read of them gives.
Task new_task_record(const CreateTaskInput& input, std::string title, const std::string& now_stamp,
                     std::int64_t manual_order) {
    // The focus fields and actual_sec are not set here and keep the defaults of Task, while
    // insert_new_task writes them as literals. A change to either side has to be made in both, or
    // the returned record no longer matches the stored row.
    Task task;
    task.id = new_uuid_v4();
    task.title = std::move(title);
    task.priority = normalize_priority(input.priority ? *input.priority : "P2");
    task.estimated_min = input.estimated_min;
    task.start_at = input.start_at;
    task.due_at = input.due_at;
    task.notes = input.notes;
    task.scheduled_date = input.scheduled_date;
    task.recurrence = normalize_recurrence(input.recurrence);
    task.status = "pending";
    task.source_app = input.source_app;
    task.manual_order = manual_order;
    // Here now_stamp is the parameter, which hides the function of the same name. Both times take
    // the same value, as the insert does by using ?12 twice.
    task.created_at = now_stamp;
    task.updated_at = now_stamp;
    return task;
}

// Inserts the task row of a creation; shared by both creation operations.
Status insert_new_task(const sql::Connection& connection, const Task& task) {
    // Status, focus and actual_sec are literals in the statement, so values set for them in `task`
    // would not reach the table. The bound arguments follow the placeholder numbers: the title is
    // ?2, manual_order is ?11 and created_at is ?12.
    auto inserted = sql::execute(
        connection,
        "INSERT INTO tasks (id, title, priority, estimated_min, start_at, due_at, notes, "
        "scheduled_date, source_app, recurrence, status, is_focused, focus_started_at, actual_sec, "
        "manual_order, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "'pending', 0, NULL, 0, ?11, ?12, ?12)",
        task.id, task.title, task.priority, task.estimated_min, task.start_at, task.due_at,
        task.notes, task.scheduled_date, task.source_app, task.recurrence, task.manual_order,
        task.created_at);
    if (!inserted) return fail(step_error("create task", inserted.error()));
    return {};
}

template <typename T>
std::optional<T> apply_clearable(const Clearable<T>& change, const std::optional<T>& stored) {
    // Three cases are kept apart: an absent change keeps the stored value, a cleared one stores
    // NULL, and a set one replaces it. With 30 stored, these give 30, NULL and, for a change to
    // 45, 45.
    if (change.is_absent()) return stored;
    if (change.is_cleared()) return std::nullopt;
    return change.value;
}

}  // namespace

// Callers number subtasks after this step, so dropped titles leave no gaps: " a ", "  " and "b"
// come back as "a" and "b", which create_task_at gives the orders 0 and 1.
std::vector<std::string> collect_trimmed_subtask_titles(const std::vector<std::string>& titles) {
    std::vector<std::string> kept;
    for (const auto& title : titles) {
        std::string_view trimmed = trim_white_space(title);
        if (!trimmed.empty()) kept.emplace_back(trimmed);
    }
    return kept;
}

Result<Task> Database::create_task(const CreateTaskInput& input) {
    // The title is checked before the order is read or an id is made, so a blank title ends the
    // call with nothing written.
    ORVANE_TRY(title, trimmed_title(input.title));
    Task task =
        new_task_record(input, std::move(title), now_stamp(), next_manual_order(m_connection));
    // A single INSERT is atomic in SQLite, so this path opens no transaction of its own, unlike
    // create_task_at with its several rows.
    if (auto inserted = insert_new_task(m_connection, task); !inserted) {
        return fail(inserted.error());
    }
    return task;
}

Result<Task> Database::create_task_with_subtasks(const CreateTaskInput& input,
                                                 const std::vector<std::string>& subtask_titles) {
    return create_task_at(input, subtask_titles, next_manual_order(m_connection));
}

// Takes the order from the caller so that a batch can number its tasks itself. The full record,
// ids included, is built before the transaction starts; the transaction then just writes it, and
// the same record is the answer.
Result<Task> Database::create_task_at(const CreateTaskInput& input,
                                      const std::vector<std::string>& subtask_titles,
                                      std::int64_t manual_order) {
    ORVANE_TRY(title, trimmed_title(input.title));
    std::vector<std::string> titles = collect_trimmed_subtask_titles(subtask_titles);
    const std::string stamp = now_stamp();
    Task task = new_task_record(input, std::move(title), stamp, manual_order);
    task.subtasks.reserve(titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Each subtask carries the id of the task built above, and its index among the kept titles
        // becomes its sort_order. They share one stamp, so created_at cannot tell them apart and
        // sort_order alone carries their order.
        task.subtasks.push_back(Subtask{new_uuid_v4(), task.id, std::move(titles[i]), false,
                                        static_cast<std::int64_t>(i), stamp});
    }
    auto created = transaction("begin create task tx", "commit create task tx", [&]() -> Status {
        // The task row goes in before its subtasks, which refer to it by task_id. An error
        // returned from this lambda fails the whole creation, so the caller does not get a task
        // with part of its checklist.
        if (auto inserted = insert_new_task(m_connection, task); !inserted) return inserted;
        for (const Subtask& subtask : task.subtasks) {
            auto stored = sql::execute(
                m_connection,
                "INSERT INTO subtasks (id, task_id, title, completed, sort_order, created_at) "
                "VALUES (?1, ?2, ?3, 0, ?4, ?5)",
                subtask.id, subtask.task_id, subtask.title, subtask.sort_order, subtask.created_at);
            if (!stored) return fail(step_error("create subtask", stored.error()));
        }
        return {};
    });
    if (!created) return fail(created.error());
    return task;
}

Result<BatchCreation> Database::create_tasks_in_batch(const std::vector<TaskCreation>& items) {
    auto begun = sql::Transaction::begin(m_connection);
    if (!begun) return fail(step_error("begin create batch tx", begun.error()));
    BatchCreation batch;
    batch.created.reserve(items.size());
    // Each new task goes last, so the order after the first is one more than the one before:
    // the table is looked at once, not once per task.
    std::int64_t manual_order = next_manual_order(m_connection);
    for (const TaskCreation& item : items) {
        auto task = create_task_at(item.input, item.subtask_titles, manual_order);
        // A failing item is recorded in the batch instead of being returned, because the commit
        // below must still run to keep the tasks already created. The call as a whole fails just
        // when the transaction cannot begin or commit.
        if (!task) {
            batch.failure = task.error();
            break;
        }
        batch.created.push_back(std::move(*task));
        // With a highest order of 4, three items get 5, 6 and 7. The number advances after a
        // success, in step with the tasks added to the batch.
        ++manual_order;
    }
    if (auto committed = begun->commit(); !committed) {
        return fail(step_error("commit create batch tx", committed.error()));
    }
    return batch;
}

// Merges the change into the stored task and then writes every editable column back. Reading first
// gives the not-found error for an unknown id and supplies the values of fields the input leaves
// out.
Result<Task> Database::update_task(const UpdateTaskInput& input) {
    ORVANE_TRY(stored, get_task_with_subtasks(input.id));

    std::string title = stored.title;
    // An absent title keeps the stored one, but a title that is given must pass the same rule as
    // on creation, so an edit cannot blank it.
    if (input.title) {
        ORVANE_TRY(trimmed, trimmed_title(*input.title));
        title = std::move(trimmed);
    }
    std::string priority = input.priority ? normalize_priority(*input.priority) : stored.priority;
    std::string scheduled_date =
        input.scheduled_date ? *input.scheduled_date : stored.scheduled_date;
    // Recurrence does not go through apply_clearable because a set value has to be normalized
    // first. If neither branch applies, the stored value is written back as it was read.
    std::optional<std::string> recurrence = stored.recurrence;
    if (input.recurrence.is_cleared()) recurrence.reset();
    if (input.recurrence.is_set()) recurrence = normalize_recurrence(input.recurrence.value);

    auto updated = sql::execute(
        m_connection,
        "UPDATE tasks SET title = ?1, priority = ?2, estimated_min = ?3, start_at = ?4, "
        "due_at = ?5, notes = ?6, scheduled_date = ?7, recurrence = ?8, updated_at = ?9 "
        "WHERE id = ?10",
        title, priority, apply_clearable(input.estimated_min, stored.estimated_min),
        apply_clearable(input.start_at, stored.start_at),
        apply_clearable(input.due_at, stored.due_at), apply_clearable(input.notes, stored.notes),
        scheduled_date, recurrence, now_stamp(), input.id);
    if (!updated) return fail(step_error("update task", updated.error()));
    // Reads the task again so that the answer shows the row as stored, with its new updated_at and
    // its subtasks.
    return get_task_with_subtasks(input.id);
}

// Deleted tasks are found too, since the query does not test deleted_at; restore_task relies on
// this rule being absent from soft deletion's other readers' path. The inner block ends the task
// statement before the subtasks are queried.
Result<Task> Database::get_task_with_subtasks(std::string_view id) const {
    Task task;
    {
        // Only a missing row is "not found": any other failure is a read error, so the local API
        // reports it as an internal error rather than a 404.
        auto read_error = [&](std::string_view cause) {
            return fail(step_error("read task (" + std::string(id) + ")", cause));
        };
        auto query = sql::Statement::prepare(m_connection, task_select("WHERE id = ?1"), id);
        if (!query) return read_error(query.error());
        auto row = query->step();
        if (!row) return read_error(row.error());
        if (!*row)
            return fail(ErrorKind::not_found,
                        step_error("task not found (" + std::string(id) + ")", kNoRows));
        auto mapped = row_to_task(*query);
        if (!mapped) return read_error(mapped.error());
        task = std::move(*mapped);
    }

    auto query = sql::Statement::prepare(
        m_connection, subtask_select("WHERE task_id = ?1 ORDER BY sort_order ASC, created_at ASC"),
        id);
    if (!query) return fail(step_error("prepare task subtasks", query.error()));
    ORVANE_TRY(subtasks, read_subtask_rows(*query, "query task subtasks", "read subtask"));
    task.subtasks = std::move(subtasks);
    return task;
}

Result<SubtaskMap> task_ops::read_subtask_map(sql::Statement& query) {
    SubtaskMap map;
    auto read =
        for_each_row(query, "query subtasks", "read subtask", read_subtask, [&](Subtask&& subtask) {
            // One lookup per row; the key is copied once per task.
            auto group = map.lower_bound(subtask.task_id);
            // lower_bound gives the first key not less than the id, so it is either the group
            // itself or the place to insert before. With keys "a" and "c", an id "b" lands on "c"
            // and is inserted in front of it.
            if (group == map.end() || group->first != subtask.task_id) {
                group = map.emplace_hint(group, subtask.task_id, std::vector<Subtask>{});
            }
            // The move comes last because the lines above still read subtask.task_id. Appending
            // keeps the order of the query inside each group.
            group->second.push_back(std::move(subtask));
        });
    if (!read) return fail(read.error());
    return map;
}

Result<SubtaskMap> Database::list_all_subtasks() const {
    auto query = sql::Statement::prepare(m_connection,
                                         subtask_select("ORDER BY sort_order ASC, created_at ASC"));
    if (!query) return fail(step_error("prepare subtasks", query.error()));
    return read_subtask_map(*query);
}

// Loads the subtasks with one query and hands them out by task id, instead of running a query per
// task. The filter is applied here in code rather than in SQL, which lets the title search use
// unicode_lower.
Result<std::vector<Task>> Database::list_tasks(const TaskFilter& filter) const {
    ORVANE_TRY(subtasks, list_all_subtasks());

    // Turns blank text into no condition: " P1 " filters on "P1", while "  " selects as if the
    // field were absent.
    auto condition = [](const std::optional<std::string>& text) -> std::optional<std::string> {
        if (!text) return std::nullopt;
        std::string_view trimmed = trim_white_space(*text);
        if (trimmed.empty()) return std::nullopt;
        return std::string(trimmed);
    };
    auto date = condition(filter.date);
    auto status = condition(filter.status);
    auto priority = condition(filter.priority);
    auto q = condition(filter.q);
    // The search text is lowered once here, and each title is lowered as it is compared, so "ÉTÉ"
    // finds "été".
    if (q) q = unicode_lower(*q);
    auto keeps = [&](const Task& task) {
        if (date && task.scheduled_date != *date) return false;
        if (status && !ascii_iequals(task.status, *status)) return false;
        if (priority && !ascii_iequals(task.priority, *priority)) return false;
        return !q || unicode_lower(task.title).find(*q) != std::string::npos;
    };

    auto query = sql::Statement::prepare(
        m_connection,
        task_select(filter.include_deleted ? "ORDER BY manual_order ASC, created_at ASC"
                                           : "WHERE deleted_at IS NULL ORDER BY manual_order ASC, "
                                             "created_at ASC"));
    if (!query) return fail(step_error("prepare list tasks", query.error()));
    // Rows are filtered as they are read: a task that is not kept is never stored.
    std::vector<Task> kept;
    auto read =
        for_each_row(*query, "query list tasks", "read task row", row_to_task, [&](Task&& task) {
            // The test comes before take, so subtasks are moved out just for tasks that are
            // returned. Since take empties the group, it must be called once per task.
            if (!keeps(task)) return;
            task.subtasks = subtasks.take(task.id);
            kept.push_back(std::move(task));
        });
    if (!read) return fail(read.error());
    return kept;
}

Result<Task> Database::restore_task(std::string_view id) {
    auto restored = sql::execute(
        m_connection, "UPDATE tasks SET deleted_at = NULL, updated_at = ?1 WHERE id = ?2",
        now_stamp(), id);
    if (!restored) return fail(step_error("restore task", restored.error()));
    // An UPDATE with an unknown id matches no row, so it is this read that reports the task as not
    // found.
    return get_task_with_subtasks(id);
}

Status Database::soft_delete_task(std::string_view id) {
    // The full task is needed, not just proof that it exists: end_running_interval uses it to book
    // the focus time still running.
    ORVANE_TRY(task, get_task_with_subtasks(id));
    // One instant serves as both the end of the interval and the deletion stamp, so the booked
    // time stops exactly at deleted_at.
    SysTime instant = now();
    std::string stamp = store_timestamp(instant);
    return end_running_interval(
        *this, task, instant, "soft delete task",
        "UPDATE tasks SET actual_sec = ?1, deleted_at = ?2, is_focused = 0, "
        "focus_started_at = NULL, updated_at = ?2 WHERE id = ?3",
        stamp, id);
}

Status Database::reorder_tasks(const std::vector<std::string>& ids) {
    std::string stamp = now_stamp();
    return transaction("begin reorder tx", "commit reorder", [&]() -> Status {
        // The position in the list becomes the order. Tasks not listed keep their old number, and
        // for a repeated id the last position wins: "a", "b", "a" leaves b at 1 and a at 2.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto moved = sql::execute(
                m_connection, "UPDATE tasks SET manual_order = ?1, updated_at = ?2 WHERE id = ?3",
                static_cast<std::int64_t>(i), stamp, ids[i]);
            if (!moved) return fail(step_error("reorder task", moved.error()));
        }
        return {};
    });
}

}  // namespace orvane
