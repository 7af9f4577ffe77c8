// A small owning layer over the SQLite statement API: one connection, statements prepared once per
// text and kept for reuse, positional binds and strictly typed column reads. Errors are SQLite's
// own messages, unprefixed.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/result.h"
#include "common/try.h"

namespace orvane::sql {

// The idle prepared statements of one connection, by their SQL text. A statement in use is taken
// out and comes back reset when it goes out of scope, so a text run again is not parsed again.
// Closing finalises the idle ones; a statement that comes back after that is finalised at once.
class StatementCache {
  public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { close(); }

    // An idle statement of exactly this text, or null.
    sqlite3_stmt* take(std::string_view sql);
    // Keeps a statement that has been reset, or finalises it when closed, full or a duplicate.
    void give_back(sqlite3_stmt* stmt);
    void close();

  private:
    // Texts the store builds are fixed, but the bound keeps a caller that builds many from growing
    // the cache without end.
    static constexpr std::size_t kMaxIdle = 128;
    std::unordered_map<std::string_view, sqlite3_stmt*> m_idle;  // keys point into sqlite3_sql()
    bool m_closed = false;
};

// The owning handle of one SQLite connection.
class Connection {
  public:
    Connection() = default;
    // Opens with the given flags and turns extended result codes on.
    static Result<Connection> open(const std::string& path, int flags);

    Connection(Connection&& other) noexcept
        : m_db(std::exchange(other.m_db, nullptr)),
          m_cache(std::move(other.m_cache)),
          m_commits(std::move(other.m_commits)) {}
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* handle() const { return m_db; }
    // SQLite's message for the connection's last failure.
    std::string last_error() const;
    // False while a transaction is open.
    bool in_autocommit() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

    // Runs every statement of a multi-statement text one after another, stepping each to its end.
    Status execute_script(std::string_view sql) const;

    // From now on counts every transaction this connection commits, each one only once its
    // changes are visible to the store's other connections, so a reader that read the count
    // before it began reading knows whether what it read may be out of date. Only a database in
    // WAL mode can be watched: otherwise the result is null. Checkpoints the WAL as SQLite's own
    // automatic checkpoint does, which the watch replaces.
    Result<std::shared_ptr<const std::atomic<std::uint64_t>>> watch_commits();

    // Copies every commit of the write-ahead log into the database file and empties the log
    // (SQLite's truncating checkpoint), waiting for readers as long as the busy timeout allows.
    // Nothing to do outside WAL mode.
    Status checkpoint_truncate();
    // Keeps the -wal and -shm files when the last connection closes (emptied by a truncating
    // checkpoint, they hold nothing), so a later start on a read-only medium can still open the
    // store.
    void keep_log_files_on_close();
    // Finalises the idle statements and closes the handle; afterwards every use fails with "the
    // database connection is closed". Closing a closed connection does nothing.
    void close();

  private:
    friend class Statement;
    explicit Connection(sqlite3* db) : m_db(db), m_cache(std::make_shared<StatementCache>()) {}
    sqlite3* m_db = nullptr;
    std::shared_ptr<StatementCache> m_cache;
    // Owned here so that it outlives every call of the WAL hook that counts into it.
    std::shared_ptr<std::atomic<std::uint64_t>> m_commits;
};

// The SQL NULL, for binds.
struct Null {};
inline constexpr Null null{};

// One prepared statement, finalised when it goes out of scope. Parameters are 1-based (?1, ?2 ...),
// columns 0-based.
class Statement {
  public:
    static Result<Statement> prepare(const Connection& connection, std::string_view sql);

    // Prepares and binds the values to ?1, ?2 ... in order.
    template <typename... Values>
    static Result<Statement> prepare(const Connection& connection, std::string_view sql,
                                     const Values&... values) {
        ORVANE_TRY(statement, prepare(connection, sql));
        int index = 0;
        Status bound;
        ((bound = bound ? statement.bind(++index, values) : bound), ...);
        if (!bound) return fail(bound.error());
        return statement;
    }

    Statement(Statement&& other) noexcept
        : m_stmt(std::exchange(other.m_stmt, nullptr)),
          m_db(other.m_db),
          m_cache(std::move(other.m_cache)) {}
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Status bind(int index, Null);
    Status bind(int index, std::int64_t value);
    Status bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Status bind(int index, unsigned value) { return bind(index, static_cast<std::int64_t>(value)); }
    Status bind(int index, bool value) {
        return bind(index, static_cast<std::int64_t>(value ? 1 : 0));
    }
    Status bind(int index, double value);
    Status bind(int index, std::string_view value);
    Status bind(int index, const std::string& value) {
        return bind(index, std::string_view(value));
    }
    Status bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    template <typename T>
    Status bind(int index, const std::optional<T>& value) {
        if (!value) return bind(index, null);
        return bind(index, *value);
    }

    // One step: true when a row is ready, false when the statement has run to its end.
    Result<bool> step();
    // Steps to the end, for statements that return no rows that matter.
    Status run();

    // Column reads of the current row. Strict: a text column must hold valid UTF-8 text, an integer
    // column an integer; NULL is an error unless the read is optional.
    bool is_null(int column) const;
    Result<std::string> text(int column) const;
    Result<std::optional<std::string>> optional_text(int column) const;
    Result<std::int64_t> integer(int column) const;
    Result<std::optional<std::int64_t>> optional_integer(int column) const;
    // An integer column read as a flag: any value but 0 is true.
    Result<bool> boolean(int column) const;

    sqlite3_stmt* handle() const { return m_stmt; }

  private:
    friend class Connection;
    Statement(sqlite3_stmt* stmt, sqlite3* db, std::shared_ptr<StatementCache> cache = nullptr)
        : m_stmt(stmt), m_db(db), m_cache(std::move(cache)) {}
    Status check_column(int column) const;
    std::string type_error(int column, std::string_view wanted) const;
    std::string last_error() const;

    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
    std::shared_ptr<StatementCache> m_cache;  // where the statement goes back to; null: finalised
};

// Prepares, binds and runs a statement to its end; returns the number of rows it changed.
template <typename... Values>
Result<std::int64_t> execute(const Connection& connection, std::string_view sql,
                             const Values&... values) {
    ORVANE_TRY(statement, Statement::prepare(connection, sql, values...));
    ORVANE_TRY_STATUS(statement.run());
    return connection.changes();
}

// Column reads into existing fields, by type: std::string, std::optional<std::string>,
// std::int64_t, std::optional<std::int64_t> or bool.
inline Status read_column(const Statement& row, int column, std::string& field) {
    ORVANE_TRY(value, row.text(column));
    field = std::move(value);
    return {};
}
inline Status read_column(const Statement& row, int column, std::optional<std::string>& field) {
    ORVANE_TRY(value, row.optional_text(column));
    field = std::move(value);
    return {};
}
inline Status read_column(const Statement& row, int column, std::int64_t& field) {
    ORVANE_TRY(value, row.integer(column));
    field = value;
    return {};
}
inline Status read_column(const Statement& row, int column, std::optional<std::int64_t>& field) {
    ORVANE_TRY(value, row.optional_integer(column));
    field = value;
    return {};
}
inline Status read_column(const Statement& row, int column, bool& field) {
    ORVANE_TRY(value, row.boolean(column));
    field = value;
    return {};
}

// Reads columns 0, 1, 2 ... of the current row into the fields in order; the first failure stops
// the reading and is returned.
template <typename... Fields>
Status read_columns(const Statement& row, Fields&... fields) {
    int column = 0;
    Status status;
    ((status = status ? read_column(row, column++, fields) : status), ...);
    return status;
}

// An open transaction on a connection, rolled back when it goes out of scope uncommitted.
// Outside any transaction it is "BEGIN DEFERRED" ... "COMMIT"; inside one (a store operation that
// calls another) it is a savepoint, so the inner part can be undone alone and the outer commit
// still makes everything durable at once.
class Transaction {
  public:
    // The error is the cause alone; the caller puts its step name in front.
    static Result<Transaction> begin(const Connection& connection);
    Transaction(Transaction&& other) noexcept
        : m_connection(std::exchange(other.m_connection, nullptr)), m_nested(other.m_nested) {}
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // Commits (or releases the savepoint); on failure the transaction is rolled back.
    Status commit();
    // Rolls back now when still open; a failing rollback is ignored.
    void rollback();

  private:
    Transaction(const Connection* connection, bool nested)
        : m_connection(connection), m_nested(nested) {}
    const Connection* m_connection;
    bool m_nested;
};

}  // namespace orvane::sql
