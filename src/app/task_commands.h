// The store work of the task and subtask commands: one store operation under the DbState lock,
// a successful change announced with "tasks-updated" before the lock is released.
#pragma once

#include <utility>

#include "app/app_events.h"
#include "common/events.h"
#include "common/result.h"
#include "state/db_state.h"

namespace orvane {

// Takes the lock (failing with "db lock poisoned" when it is poisoned), runs `operation` on the
// store and, when `announce_to` is given and the operation succeeded, sends "tasks-updated"
// while the lock is still held, so a page answering the event reads the finished change.
template <typename Operation>
auto with_store(DbGuard& db, EventSink* announce_to, Operation&& operation)
    -> decltype(operation(std::declval<Database&>())) {
    auto lock = db.lock();
    if (!lock) return fail(db_lock_poisoned_error());
    auto result = operation(**lock);
    if (result && announce_to != nullptr) emit_tasks_updated(*announce_to);
    return result;
}

}  // namespace orvane
