// The away watcher's stop flag, shared by the desktop application's exit and the watcher thread.
#pragma once

#include <atomic>
#include <memory>

namespace orvane {

// Set once at exit; the away watcher reads it around each sleep.
using AwayWatcherStop = std::shared_ptr<std::atomic<bool>>;

}  // namespace orvane
