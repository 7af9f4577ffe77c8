// The SQLite statement layer: connection, statements, binds and strict column reads.
#include "db/sqlite.h"

#include "common/try.h"
#include "common/unicode_text.h"

namespace orvane::sql {

namespace {

// Gives the type names used in column errors; SQLITE_NULL falls to the default case.
std::string_view storage_class_name(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "Integer";
        case SQLITE_FLOAT:
            return "Real";
        case SQLITE_TEXT:
            return "Text";
        case SQLITE_BLOB:
            return "Blob";
        default:
            return "Null";
    }
}

// The WAL size, in pages, at which SQLite's automatic checkpoint would run.
constexpr int kCheckpointPages = 1000;

// Runs after each commit, the write lock released and the commit visible to other connections.
int count_commit(void* counter, sqlite3* db, const char* schema, int wal_pages) {
    // The pointer is the counter owned by the connection's m_commits, so the hook must be removed
    // before that counter is released.
    static_cast<std::atomic<std::uint64_t>*>(counter)->fetch_add(1, std::memory_order_acq_rel);
    // SQLite's automatic checkpoint is itself a WAL hook, and a connection has only one, so
    // installing this one turns it off and the work has to be done here. A passive checkpoint does
    // not wait for readers or writers; if it gets only part of the way, a later commit above the
    // limit tries again.
    if (wal_pages >= kCheckpointPages) {
        (void)sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    // Any other code would be reported as an error of the statement that committed, although its
    // commit stands.
    return SQLITE_OK;
}

// Prefers the handle's own message, which describes its latest failed call and must therefore be
// read before another call on it. Without a handle, only the general text of the code is left.
std::string message_of(sqlite3* db, int code) {
    if (db != nullptr) {
        const char* text = sqlite3_errmsg(db);
        if (text != nullptr && *text != '\0') return text;
    }
    return sqlite3_errstr(code);
}

}  // namespace

// ---- Statement cache ----

sqlite3_stmt* StatementCache::take(std::string_view sql) {
    // Taking a statement removes it from the idle map, so two users never step the same one. A
    // second request for the same text in the meantime finds nothing and compiles its own.
    auto found = m_idle.find(sql);
    if (found == m_idle.end()) return nullptr;
    sqlite3_stmt* stmt = found->second;
    m_idle.erase(found);
    return stmt;
}

// Resetting ends the statement's hold on its read or write, and clearing the bindings keeps one
// user's values from reaching the next.
void StatementCache::give_back(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!m_closed && m_idle.size() < kMaxIdle) {
        // The key is a view of the SQL text held by the statement itself, so it is valid just as
        // long as the statement. If an equal text is already idle, emplace refuses and this
        // statement is finalized below.
        if (m_idle.emplace(std::string_view(sqlite3_sql(stmt)), stmt).second) return;
    }
    sqlite3_finalize(stmt);
}

// Finalizes the idle statements. One still in use comes back through give_back later, finds the
// cache closed and is finalized there.
void StatementCache::close() {
    m_closed = true;
    for (auto& [sql, stmt] : m_idle) sqlite3_finalize(stmt);
    // The keys point into statements that no longer exist, so the map must be emptied before
    // anything looks in it.
    m_idle.clear();
}

// ---- Connection ----

Result<Connection> Connection::open(const std::string& path, int flags) {
    // c_str() would be cut at the NUL, and SQLite would open a different, shorter path.
    if (path.find('\0') != std::string::npos) return fail("path contains a NUL byte");
    // SQLite's count of its memory in use takes a process-wide mutex at every allocation, and
    // nothing here reads it: it is switched off before the library starts (later it is refused,
    // which leaves it on and is harmless).
    static const bool counting_off = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    static_cast<void>(counting_off);
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still yields a handle that has to be closed, and the message must
        // be copied out before that.
        std::string message = message_of(db, code);
        sqlite3_close(db);
        return fail(message);
    }
    // From here on result codes carry the detailed cause, not just the general class of error.
    sqlite3_extended_result_codes(db, 1);
    return Connection(db);
}

// Closes its own database first, then takes over the other's handle, cache and counter. The other
// is left with a null handle, so its destructor closes nothing.
Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        m_db = std::exchange(other.m_db, nullptr);
        m_cache = std::move(other.m_cache);
        m_commits = std::move(other.m_commits);
    }
    return *this;
}

Connection::~Connection() { close(); }

// The order matters: idle statements are finalized while the handle is still there, then the hook
// goes, then the handle, and only then the counter the hook pointed to. A second call finds
// everything empty and does nothing.
void Connection::close() {
    if (m_cache) m_cache->close();
    m_cache.reset();
    if (m_db != nullptr) {
        // A statement left open may keep the handle alive past this close; it counts no more.
        if (m_commits) sqlite3_wal_hook(m_db, nullptr, nullptr);
        // close_v2 accepts statements that are still open and frees the handle when the last of
        // them is finalized; the plain close would refuse.
        sqlite3_close_v2(std::exchange(m_db, nullptr));
    }
    m_commits.reset();
}

// Returns a counter that grows with each commit made through this connection. Further calls return
// the same counter, and holders may keep it after the connection is closed, when it simply stops
// growing.
Result<std::shared_ptr<const std::atomic<std::uint64_t>>> Connection::watch_commits() {
    if (m_db == nullptr) return fail("the database connection is closed");
    if (m_commits) return std::shared_ptr<const std::atomic<std::uint64_t>>(m_commits);
    std::string mode;
    {
        ORVANE_TRY(query, Statement::prepare(*this, "PRAGMA journal_mode"));
        ORVANE_TRY(row, query.step());
        if (row) {
            ORVANE_TRY(text, query.text(0));
            mode = std::move(text);
        }
    }
    // SQLite calls the hook in WAL mode only, so in another mode the counter would stand still.
    // The empty pointer is a success, and the caller has to check for it.
    if (mode != "wal") return std::shared_ptr<const std::atomic<std::uint64_t>>();
    m_commits = std::make_shared<std::atomic<std::uint64_t>>(0);
    // SQLite keeps only the raw pointer; m_commits is what keeps the counter alive.
    sqlite3_wal_hook(m_db, count_commit, m_commits.get());
    return std::shared_ptr<const std::atomic<std::uint64_t>>(m_commits);
}

// Copies the whole log into the database and cuts the log file to zero bytes. It needs readers and
// writers out of the way, so a busy database comes back as an error.
Status Connection::checkpoint_truncate() {
    if (m_db == nullptr) return fail("the database connection is closed");
    const int code =
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (code != SQLITE_OK) return fail(message_of(m_db, code));
    return {};
}

// Normally the last connection to close deletes the WAL file; this setting leaves it in place.
void Connection::keep_log_files_on_close() {
    if (m_db == nullptr) return;
    int keep = 1;
    (void)sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
}

std::string Connection::last_error() const {
    return message_of(m_db, m_db != nullptr ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE);
}

// A closed connection counts as having no open transaction.
bool Connection::in_autocommit() const {
    return m_db == nullptr || sqlite3_get_autocommit(m_db) != 0;
}

// Counts the rows of the latest finished INSERT, UPDATE or DELETE. Other statements do not reset
// it, so read it right after the write it is meant for.
std::int64_t Connection::changes() const { return m_db != nullptr ? sqlite3_changes64(m_db) : 0; }

// Compiles and runs one statement at a time, since a later one may need a table an earlier one
// creates. It stops at the first error, and what ran before stays unless the caller has opened a
// transaction.
Status Connection::execute_script(std::string_view sql) const {
    while (true) {
        // Skip the blanks between statements so the last one's tail does not count as a statement.
        while (!sql.empty() && (sql.front() == ' ' || sql.front() == '\n' || sql.front() == '\t' ||
                                sql.front() == '\r' || sql.front() == ';')) {
            sql.remove_prefix(1);
        }
        if (sql.empty()) return {};
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int code = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
        if (code != SQLITE_OK) return fail(message_of(m_db, code));
        // The tail points into the same text, just after the statement compiled, so the difference
        // is the length used up.
        sql.remove_prefix(static_cast<std::size_t>(tail - sql.data()));
        if (raw == nullptr) continue;  // only a comment
        // Owns the compiled statement without a cache, so it is finalized at the end of each
        // round, also when the run fails.
        Statement statement(raw, m_db);
        ORVANE_TRY_STATUS(statement.run());
    }
}

// ---- Statement ----

Result<Statement> Statement::prepare(const Connection& connection, std::string_view sql) {
    // Looks in the cache by the exact text and compiles only when nothing idle matches; a kept
    // statement was already reset and cleared when it was given back.
    sqlite3* db = connection.handle();
    if (db == nullptr) return fail("the database connection is closed");
    const std::shared_ptr<StatementCache>& cache = connection.m_cache;
    if (cache) {
        if (sqlite3_stmt* kept = cache->take(sql)) return Statement(kept, db, cache);
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int code = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    if (code != SQLITE_OK) {
        sqlite3_finalize(raw);
        return fail(message_of(db, code));
    }
    // Blank text or a lone comment compiles without error but yields no statement.
    if (raw == nullptr) return fail("empty SQL statement");
    // Only a statement whose text is the whole text given can be found again by it.
    const bool whole = tail == sql.data() + sql.size();
    // For "SELECT 1; " the tail stops before the last blank, so the statement's own text differs
    // from the one asked for and it is not cached.
    return Statement(raw, db, whole ? cache : nullptr);
}

Statement::~Statement() {
    // A statement that has been moved from holds nothing to release.
    if (m_stmt == nullptr) return;
    if (m_cache) {
        m_cache->give_back(m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
}

std::string Statement::last_error() const {
    return message_of(m_db, sqlite3_extended_errcode(m_db));
}

// Parameter indexes start at 1, unlike column indexes, which start at 0.
Status Statement::bind(int index, Null) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK) return fail(last_error());
    return {};
}

Status Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) return fail(last_error());
    return {};
}

Status Statement::bind(int index, double value) {
    if (sqlite3_bind_double(m_stmt, index, value) != SQLITE_OK) return fail(last_error());
    return {};
}

Status Statement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT: SQLite copies the bytes, so the caller's text may go away before the step.
    if (sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        return fail(last_error());
    }
    return {};
}

// True means a row is ready to read, false that the statement has finished. Any other code, a busy
// database included, is an error.
Result<bool> Statement::step() {
    int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    return fail(message_of(m_db, code));
}

Status Statement::run() {
    while (true) {
        ORVANE_TRY(row, step());
        if (!row) return {};
    }
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::string Statement::type_error(int column, std::string_view wanted) const {
    const char* name = sqlite3_column_name(m_stmt, column);
    std::string text = "Invalid column type ";
    text += storage_class_name(sqlite3_column_type(m_stmt, column));
    text += " at index: " + std::to_string(column) + ", name: " + (name != nullptr ? name : "?");
    text += ", expected ";
    text += wanted;
    return text;
}

// SQLite leaves the result for a column out of range undefined, so the readers check the index
// before they touch the column.
Status Statement::check_column(int column) const {
    if (column < 0 || column >= sqlite3_column_count(m_stmt)) {
        return fail("Invalid column index: " + std::to_string(column));
    }
    return {};
}

// NULL gives an empty optional. The type is checked before the value is fetched, because SQLite
// would otherwise convert, turning the integer 5 into the text "5".
Result<std::optional<std::string>> Statement::optional_text(int column) const {
    ORVANE_TRY_STATUS(check_column(column));
    int type = sqlite3_column_type(m_stmt, column);
    if (type == SQLITE_NULL) return std::optional<std::string>{};
    if (type != SQLITE_TEXT) return fail(type_error(column, "Text"));
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // Asked for after the text, so that it is the length of the UTF-8 form; using it also keeps
    // any NUL bytes inside the value.
    int size = sqlite3_column_bytes(m_stmt, column);
    std::string value(bytes != nullptr ? bytes : "", static_cast<std::size_t>(size));
    // SQLite stores text bytes without checking them, so invalid UTF-8 can be in the file and is
    // stopped here.
    if (!is_valid_utf8(value)) {
        const char* name = sqlite3_column_name(m_stmt, column);
        return fail("Invalid UTF-8 text at index: " + std::to_string(column) +
                    ", name: " + (name != nullptr ? name : "?"));
    }
    return std::optional<std::string>(std::move(value));
}

// For columns that must have a value: NULL is an error here, not an empty text.
Result<std::string> Statement::text(int column) const {
    ORVANE_TRY(value, optional_text(column));
    if (!value) return fail(type_error(column, "Text"));
    return std::move(*value);
}

// Strict about the type: a real 3.0 or a text '5' is an error and is not converted.
Result<std::optional<std::int64_t>> Statement::optional_integer(int column) const {
    ORVANE_TRY_STATUS(check_column(column));
    int type = sqlite3_column_type(m_stmt, column);
    if (type == SQLITE_NULL) return std::optional<std::int64_t>{};
    if (type != SQLITE_INTEGER) return fail(type_error(column, "Integer"));
    return std::optional<std::int64_t>(sqlite3_column_int64(m_stmt, column));
}

Result<std::int64_t> Statement::integer(int column) const {
    ORVANE_TRY(value, optional_integer(column));
    if (!value) return fail(type_error(column, "Integer"));
    return *value;
}

// Any integer but 0 is true; NULL is an error.
Result<bool> Statement::boolean(int column) const {
    ORVANE_TRY(value, integer(column));
    return value != 0;
}

}  // namespace orvane::sql

namespace orvane::sql {

// ---- Transaction ----

Result<Transaction> Transaction::begin(const Connection& connection) {
    // SQLite cannot nest BEGIN, so inside an open transaction a savepoint is used. The shared name
    // is no problem, because ROLLBACK TO and RELEASE act on the innermost savepoint of that name.
    // A deferred BEGIN takes no lock until the first read or write.
    bool nested = !connection.in_autocommit();
    ORVANE_TRY_STATUS(nested ? execute(connection, "SAVEPOINT orvane_nested")
                             : execute(connection, "BEGIN DEFERRED"));
    return Transaction(&connection, nested);
}

// Undoes whatever was not committed, so an early return on an error needs no cleanup; after
// commit() it does nothing.
Transaction::~Transaction() { rollback(); }

Status Transaction::commit() {
    if (m_connection == nullptr) return fail("the transaction has already ended");
    auto committed = m_nested ? execute(*m_connection, "RELEASE orvane_nested")
                              : execute(*m_connection, "COMMIT");
    // A COMMIT refused because the database is busy leaves the transaction open, so it is rolled
    // back here rather than left for the next user of the connection.
    if (!committed) {
        rollback();
        return fail(committed.error());
    }
    // The null pointer marks the end, so the destructor does not roll back and a second commit
    // fails.
    m_connection = nullptr;
    return {};
}

void Transaction::rollback() {
    if (m_connection == nullptr) return;
    // The pointer is cleared first, so the rollback is tried once only.
    const Connection& connection = *std::exchange(m_connection, nullptr);
    // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE must follow to remove it.
    // At the outer level SQLite may already have rolled back by itself, as on some I/O errors or a
    // full disk, so ROLLBACK is sent only while a transaction is open.
    if (m_nested) {
        (void)execute(connection, "ROLLBACK TO orvane_nested");
        (void)execute(connection, "RELEASE orvane_nested");
    } else if (!connection.in_autocommit()) {
        (void)execute(connection, "ROLLBACK");
    }
}

}  // namespace orvane::sql
