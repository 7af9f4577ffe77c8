// The statement layer: binds, strict column reads and transactions with rollback.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/database.h"
#include "db/tests/store_fixture.h"

namespace orvane {
namespace {

// Checks the SQLite wrapper from single statements up to nested store transactions. The statement
// tests use a private in-memory database, while those about the WAL, transactions and locks need
// the file-backed store of StoreFixture. Errors travel as values carrying SQLite's own text, and
// the tests compare that text exactly. Statement reuse and transaction nesting depend on scope, so
// the inner blocks decide when a statement is given back or a connection closes.
sql::Connection memory_db() {
    auto db = sql::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // A function that returns a value cannot use the ASSERT macros, so a failure here is recorded
    // without stopping.
    EXPECT_TRUE(db);
    // Column v has no declared type, so SQLite converts nothing on insert and each value keeps its
    // storage class.
    EXPECT_TRUE(db->execute_script("CREATE TABLE t (v); CREATE TABLE n (x INTEGER);"));
    // db is the wrapper around the connection, so the connection has to be moved out of it
    // explicitly.
    return std::move(*db);
}

TEST(SqliteLayer, ColumnReadsAreStrictAboutStorageClass) {
    auto db = memory_db();
    // Each row: the stored value, then what text() / integer() give (empty = an error).
    ASSERT_TRUE(db.execute_script(
        "INSERT INTO t VALUES ('abc'), (42), (1.5), (x'00ff'), (NULL), (CAST(x'c328' AS TEXT));"));
    struct Expect {
        std::optional<std::string> text;
        std::optional<std::int64_t> integer;
        bool null;
    };
    // The last row is stored as text yet text() must fail: byte c3 opens a two-byte UTF-8 sequence
    // and 28 cannot continue it. The blob and the real number fail both reads, since neither is
    // converted.
    std::vector<Expect> expected{
        {"abc", std::nullopt, false},        {std::nullopt, 42, false},
        {std::nullopt, std::nullopt, false}, {std::nullopt, std::nullopt, false},
        {std::nullopt, std::nullopt, true},  {std::nullopt, std::nullopt, false},
    };
    auto rows = sql::Statement::prepare(db, "SELECT v FROM t ORDER BY rowid");
    ASSERT_TRUE(rows);
    for (const auto& want : expected) {
        ASSERT_TRUE(rows->step().value());
        auto text = rows->text(0);
        auto integer = rows->integer(0);
        EXPECT_EQ(text.has_value(), want.text.has_value());
        // A mismatch in presence is already reported above; this guard only avoids dereferencing
        // an empty side.
        if (text && want.text) {
            EXPECT_EQ(*text, *want.text);
        }
        EXPECT_EQ(integer.has_value(), want.integer.has_value());
        if (integer && want.integer) {
            EXPECT_EQ(*integer, *want.integer);
        }
        // There are two levels here: the outer one says whether the read succeeded, the inner one
        // whether the column held a value. NULL is a successful read of nothing, while 42 is a
        // failed read.
        auto optional = rows->optional_text(0);
        EXPECT_EQ(optional.has_value() && !*optional, want.null);
    }
    EXPECT_FALSE(rows->step().value());
}

TEST(SqliteLayer, TypeErrorsNameTheColumn) {
    auto db = memory_db();
    ASSERT_TRUE(db.execute_script("INSERT INTO t VALUES (2.5);"));
    // The error takes its name from the alias, not from the table's column v.
    auto rows = sql::Statement::prepare(db, "SELECT v AS estimated_min FROM t");
    ASSERT_TRUE(rows->step().value());
    EXPECT_EQ(rows->integer(0).error(),
              "Invalid column type Real at index: 0, name: estimated_min, expected Integer");
    // boolean() applies the same integer check, so its message also says "expected Integer".
    EXPECT_EQ(rows->boolean(0).error(), rows->integer(0).error());
}

TEST(SqliteLayer, BoundTextIsNeverSql) {
    auto db = memory_db();
    // Pasted between quotes in the SQL, this would close the literal and drop the table. As a
    // bound value it is stored and found again character for character.
    std::string hostile = "x'); DROP TABLE t; --";
    ASSERT_TRUE(sql::execute(db, "INSERT INTO t VALUES (?1)", hostile));
    // An empty optional binds NULL, which the count at the end relies on.
    ASSERT_TRUE(sql::execute(db, "INSERT INTO t VALUES (?1)", std::optional<std::string>{}));
    auto rows = sql::Statement::prepare(db, "SELECT v FROM t WHERE v = ?1", hostile);
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->step().value());
    EXPECT_EQ(rows->text(0).value(), hostile);
    auto count = sql::Statement::prepare(db, "SELECT COUNT(*) FROM t WHERE v IS NULL");
    ASSERT_TRUE(count->step().value());
    EXPECT_EQ(count->integer(0).value(), 1);
}

TEST(SqliteLayer, ErrorsCarrySqlitesMessage) {
    auto db = memory_db();
    // Bad SQL is reported by prepare itself, before any step.
    EXPECT_EQ(sql::Statement::prepare(db, "SELEC 1").error(), "near \"SELEC\": syntax error");
    ASSERT_TRUE(db.execute_script("CREATE TABLE u (k TEXT PRIMARY KEY);"));
    ASSERT_TRUE(sql::execute(db, "INSERT INTO u VALUES (?1)", "a"));
    EXPECT_EQ(sql::execute(db, "INSERT INTO u VALUES (?1)", "a").error(),
              "UNIQUE constraint failed: u.k");
}

// Counts on the store's own connection, which would also see its uncommitted rows; the transaction
// tests therefore call it after transaction() has returned.
std::int64_t count_rows(const Database& db) {
    auto count = sql::Statement::prepare(db.connection(), "SELECT COUNT(*) FROM settings");
    EXPECT_TRUE(count->step().value());
    return count->integer(0).value();
}

// Statements are kept for reuse by their text: one comes back reset and unbound, one taken while
// another of the same text is in use is its own, and one that outlives its connection is safe.
TEST(SqliteLayer, KeptStatementsComeBackResetAndUnbound) {
    auto db = memory_db();
    ASSERT_TRUE(db.execute_script("INSERT INTO n VALUES (1), (2), (3);"));
    const char* text = "SELECT x FROM n WHERE x >= ?1 ORDER BY x";
    {
        // Bound to 2, this statement visits 2 and then 3.
        auto outer = sql::Statement::prepare(db, text, std::int64_t{2});
        ASSERT_TRUE(outer);
        ASSERT_TRUE(outer->step().value());
        {
            // The outer statement is still in use, so the same text must yield a second statement;
            // sharing one would rebind the outer to 1 and restart it.
            auto inner = sql::Statement::prepare(db, text, std::int64_t{1});
            ASSERT_TRUE(inner);
            ASSERT_TRUE(inner->step().value());
            EXPECT_EQ(inner->integer(0).value(), 1);
        }
        // The inner one went back mid-way; the outer one goes on where it was.
        ASSERT_TRUE(outer->step().value());
        EXPECT_EQ(outer->integer(0).value(), 3);
    }
    {
        // Nothing is bound this time. A value left over from either earlier use would let rows
        // through, whereas a comparison with NULL matches none.
        auto again = sql::Statement::prepare(db, text);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->step().value());  // ?1 is NULL again: no row
    }
    {
        // A statement left half-stepped holds no lock once it is back.
        auto half = sql::Statement::prepare(db, "SELECT x FROM n");
        ASSERT_TRUE(half && half->step().value());
    }
    // SQLite refuses to drop a table while a statement on that connection is still reading it, so
    // success shows that the kept statement was reset on its return.
    auto dropped = db.execute_script("DROP TABLE n;");
    EXPECT_TRUE(dropped) << dropped.error();

    // Declared outside the block so that the statement is destroyed after its connection.
    std::optional<sql::Statement> outliving;
    {
        auto other = memory_db();
        auto kept = sql::Statement::prepare(other, "SELECT 1");
        ASSERT_TRUE(kept);
        outliving.emplace(std::move(*kept));
    }
    // There is nothing to compare: the test passes if this destruction runs cleanly with the
    // connection already gone.
    outliving.reset();
}

// Watching the commits replaces SQLite's automatic checkpoint: the WAL must still be checkpointed,
// or it would grow with every write for as long as the application runs.
TEST(SqliteLayer, CommitsAreCountedInWalModeAndTheWalStaysBounded) {
    auto memory = sql::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(memory);
    // An in-memory database cannot use WAL mode. That counts as success with a null counter, not
    // as an error.
    EXPECT_EQ(memory->watch_commits().value(), nullptr);

    StoreFixture store;
    const sql::Connection& connection = store.db.connection();
    const auto commits = store.db.watch_commits().value();
    ASSERT_NE(commits, nullptr);
    // Asking again gives the same counter, so every holder sees the same count.
    EXPECT_EQ(store.db.watch_commits().value(), commits);
    ASSERT_TRUE(connection.execute_script("CREATE TABLE blobs (b BLOB);"));
    // Read after CREATE TABLE, which is a commit of its own and would otherwise make the total one
    // too high.
    const std::uint64_t start = commits->load();
    const std::string page(4000, 'x');
    for (int i = 0; i < 3000; ++i) {
        // With no transaction open, each insert commits by itself, so 3,000 inserts add exactly
        // 3,000.
        ASSERT_TRUE(sql::execute(connection, "INSERT INTO blobs VALUES (?1)", page));
    }
    EXPECT_EQ(commits->load(), start + 3000);
    // 3,000 pages written; checkpoints let the WAL start over near 1,000.
    const auto wal = std::filesystem::file_size(store.db.db_path().string() + "-wal");
    // The limit is 6,144,000 bytes. Without checkpoints, 3,000 pages of 4,096 bytes would take at
    // least 12,288,000.
    EXPECT_LT(wal, 1500U * 4096U) << wal;
}

TEST(StoreTransaction, CommitsOnSuccessAndRollsBackOnAnyFailure) {
    StoreFixture store;
    auto insert = [&](const char* key) {
        return sql::execute(store.db.connection(),
                            "INSERT INTO settings (key, value) VALUES (?1, 'v')", key);
    };

    Status ok = store.db.transaction("begin tx", "commit tx", [&]() -> Status {
        if (auto a = insert("a"); !a) return fail(a.error());
        return {};
    });
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(count_rows(store.db), 1);

    // "b" goes in before the duplicate "a" fails, so a count that stays at 1 proves "b" was
    // undone.
    Result<int> failed = store.db.transaction("begin tx", "commit tx", [&]() -> Result<int> {
        if (auto b = insert("b"); !b) return fail(b.error());
        if (auto again = insert("a"); !again) return fail("add setting: " + again.error());
        return 1;
    });
    ASSERT_FALSE(failed);
    // The body's error arrives unchanged: the begin and commit labels are not put in front of it.
    EXPECT_EQ(failed.error(), "add setting: UNIQUE constraint failed: settings.key");
    EXPECT_EQ(count_rows(store.db), 1);
    // Autocommit is on only when no transaction is open, so the rollback really ended it.
    EXPECT_TRUE(store.db.connection().in_autocommit());

    // A transaction inside another one is a savepoint: undone alone, committed with the outer.
    Status outer = store.db.transaction("begin tx", "commit tx", [&]() -> Status {
        if (auto c = insert("c"); !c) return fail(c.error());
        Status inner = store.db.transaction("begin inner", "commit inner", [&]() -> Status {
            if (auto d = insert("d"); !d) return fail(d.error());
            return fail("inner failed");
        });
        EXPECT_EQ(inner.error(), "inner failed");
        // The inner failure does not spread by itself; the outer body decides, and by returning
        // success it keeps "c" while "d" is gone.
        return {};
    });
    ASSERT_TRUE(outer) << outer.error();
    EXPECT_EQ(count_rows(store.db), 2);  // a and c
}

TEST(StoreTransaction, ALockHeldElsewhereFailsTheStepAndLeavesNoTransactionOpen) {
    StoreFixture store;
    auto other = sql::Connection::open(store.db.db_path().string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(other);
    // Takes the write lock and holds it until this connection closes at the end of the test.
    ASSERT_TRUE(other->execute_script("PRAGMA busy_timeout = 0; BEGIN EXCLUSIVE;"));
    // The timeout belongs to each connection, so the store's own must be zero for its write to
    // fail at once instead of waiting.
    ASSERT_TRUE(sql::execute(store.db.connection(), "PRAGMA busy_timeout = 0"));
    Status written = store.db.transaction("begin tx", "commit tx", [&]() -> Status {
        auto r = sql::execute(store.db.connection(),
                              "INSERT INTO settings (key, value) VALUES ('x', 'y')");
        if (!r) return fail("write: " + r.error());
        return {};
    });
    ASSERT_FALSE(written);
    // The prefix comes from the body, so beginning the transaction succeeded and the lock was
    // first missed at the insert.
    EXPECT_EQ(written.error(), "write: database is locked");
    EXPECT_TRUE(store.db.connection().in_autocommit());
}

}  // namespace
}  // namespace orvane
