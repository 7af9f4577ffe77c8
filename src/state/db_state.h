// DbState: the one lock around the one `Database`, shared by the commands, the local API's
// threads and the background threads, and the store's readers, which read beside that lock.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/guarded.h"
#include "common/result.h"
#include "db/database.h"
#include "db/store_readers.h"

namespace orvane {

inline constexpr const char* kDbLockPoisoned = "db lock poisoned";

// The error every command gives when it finds the lock poisoned.
inline Error db_lock_poisoned_error() { return Error(kDbLockPoisoned, ErrorKind::lock_poisoned); }

// The writer behind its lock, and read-only connections to the same file for reads that need no
// lock: every change still goes through the writer, so the readers see each commit whole.
class DbGuard : public Guarded<Database> {
  public:
    explicit DbGuard(Database database)
        : Guarded<Database>(kDbLockPoisoned, std::move(database)),
          m_readers(make_readers(**lock())) {}

    StoreReaders& readers() { return m_readers; }

    // Runs `body(const Database&)` on one of the readers, beside the writer: it never waits for
    // the lock (a long batch of an agent holds up no read), yet fails as the lock's holders do
    // once the store is poisoned.
    template <typename Body>
    auto read(std::string_view step, Body&& body) -> std::invoke_result_t<Body&, const Database&> {
        if (poisoned()) return fail(db_lock_poisoned_error());
        return m_readers.read(step, std::forward<Body>(body));
    }

  private:
    static StoreReaders make_readers(Database& writer) {
        // Without a watch of the writer's commits (a store not in WAL mode) nothing is kept.
        auto commits = writer.watch_commits();
        return StoreReaders(writer.db_path(), writer.time(), commits ? *commits : nullptr);
    }

    StoreReaders m_readers;
};

// Every holder shares the same mutex; none ever opens a second writer.
using DbState = std::shared_ptr<DbGuard>;

inline DbState make_db_state(Database database) {
    return std::make_shared<DbGuard>(std::move(database));
}

}  // namespace orvane
