// DbState: the one lock around the one `Database`, shared by the commands, the local API's
// threads and the background threads.
#pragma once

#include <memory>
#include <string>

#include "common/guarded.h"
#include "common/result.h"
#include "db/database.h"

namespace orvane {

inline constexpr const char* kDbLockPoisoned = "db lock poisoned";

using DbGuard = Guarded<Database>;
// Every holder shares the same mutex; none ever opens a second store.
using DbState = std::shared_ptr<DbGuard>;

inline DbState make_db_state(Database database) {
    return std::make_shared<DbGuard>(kDbLockPoisoned, std::move(database));
}

// The error every command gives when it finds the lock poisoned.
inline Error db_lock_poisoned_error() { return Error(kDbLockPoisoned, ErrorKind::lock_poisoned); }

}  // namespace orvane
