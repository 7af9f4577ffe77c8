// The task row mapper, and the column reader of the row mappers.
#include "db/task_rows.h"

#include <cstring>

#include "common/try.h"

namespace orvane {

namespace {

// Tests eight bytes at a time by masking the top bit of each, then the rest singly: 19 bytes take
// two words and three single bytes. Empty text counts as ASCII.
bool is_ascii(const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        // memcpy reads the word without requiring the text to be aligned to eight bytes.
        std::memcpy(&word, bytes + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0) return false;
    }
    for (; i < size; ++i) {
        if ((bytes[i] & 0x80) != 0) return false;
    }
    return true;
}

// Reads the column straight into the field when it holds what the field expects (text of ASCII
// bytes, an integer, or NULL for an optional field) and says whether it did; when it did not, the
// checked reader fills the field or fails the row.
bool read_plain(sqlite3_stmt* row, int column, std::string& field) {
    // The type is asked first because sqlite3_column_text may convert the value, after which the
    // type is no longer defined.
    if (sqlite3_column_type(row, column) != SQLITE_TEXT) return false;
    const auto* bytes = sqlite3_column_text(row, column);
    auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, column));
    if (bytes == nullptr || !is_ascii(bytes, size)) return false;
    // Copies by size, so embedded zero bytes survive; SQLite's buffer does not outlast the current
    // row.
    field.assign(reinterpret_cast<const char*>(bytes), size);
    return true;
}

bool read_plain(sqlite3_stmt* row, int column, std::optional<std::string>& field) {
    if (sqlite3_column_type(row, column) == SQLITE_NULL) {
        field.reset();
        return true;
    }
    // The string reader needs an existing string to fill. If it declines, the field stays engaged
    // until the checked reader handles it.
    if (!field) field.emplace();
    return read_plain(row, column, *field);
}

bool read_plain(sqlite3_stmt* row, int column, std::int64_t& field) {
    if (sqlite3_column_type(row, column) != SQLITE_INTEGER) return false;
    field = sqlite3_column_int64(row, column);
    return true;
}

bool read_plain(sqlite3_stmt* row, int column, std::optional<std::int64_t>& field) {
    int type = sqlite3_column_type(row, column);
    if (type == SQLITE_NULL) {
        field.reset();
        return true;
    }
    if (type != SQLITE_INTEGER) return false;
    field = sqlite3_column_int64(row, column);
    return true;
}

bool read_plain(sqlite3_stmt* row, int column, bool& field) {
    if (sqlite3_column_type(row, column) != SQLITE_INTEGER) return false;
    // Any nonzero integer reads as true.
    field = sqlite3_column_int64(row, column) != 0;
    return true;
}

}  // namespace

template <typename Field>
Status read_field(const sql::Statement& row, int column, Field& field) {
    // The bounds test must come first, since SQLite leaves access to a column outside the row
    // undefined.
    if (column < sqlite3_column_count(row.handle()) && read_plain(row.handle(), column, field)) {
        return {};
    }
    return sql::read_column(row, column, field);
}

// The template's body is in this source file, so other files can link just to the types
// instantiated here. A new field type needs a line here and a read_plain overload.
template Status read_field(const sql::Statement&, int, std::string&);
template Status read_field(const sql::Statement&, int, std::optional<std::string>&);
template Status read_field(const sql::Statement&, int, std::int64_t&);
template Status read_field(const sql::Statement&, int, std::optional<std::int64_t>&);
template Status read_field(const sql::Statement&, int, bool&);

std::string task_select(std::string_view clauses) {
    std::string sql = "SELECT ";
    sql += TASK_COLUMNS;
    sql += " FROM tasks ";
    sql += clauses;
    return sql;
}

Result<Task> row_to_task(const sql::Statement& row) {
    Task task;
    // The arguments pair with TASK_COLUMNS by position, so a column added or moved there must
    // change here at the same place. Neighbouring text fields in the wrong order would be read
    // without an error.
    ORVANE_TRY_STATUS(read_fields(
        row, task.id, task.title, task.priority, task.estimated_min, task.start_at, task.due_at,
        task.notes, task.scheduled_date, task.status, task.is_focused, task.focus_started_at,
        task.focus_state, task.attention_message, task.source_app, task.source_bundle_id,
        task.source_window_title, task.source_pid, task.source_cwd, task.actual_sec,
        task.manual_order, task.created_at, task.updated_at, task.completed_at, task.deleted_at,
        task.recurrence));
    return task;
}

}  // namespace orvane
