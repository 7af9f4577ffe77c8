// One desktop process per data directory: a lock on a file in the directory, held for the
// process's life, and the request a second start sends to the process that holds it.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "common/socket_io.h"

namespace orvane {

// Asks the running instance to bring its main window forward. Its handler (through the main loop)
// is installed before the lock is taken, so a holder never dies of it. Not SIGUSR1: the web
// engine's JavaScript threads are suspended and resumed with that one.
inline constexpr int kShowMainWindowSignal = SIGUSR2;

inline constexpr const char* kInstanceLockName = "orvane.lock";

enum class InstanceRole {
    first,            // the lock is ours until the process ends (or `lock` is dropped)
    already_running,  // another live process holds it: `holder`
    unavailable,      // no lock file could be used: `error`; start-up goes on and reports its own
};

struct InstanceClaim {
    InstanceRole role = InstanceRole::unavailable;
    UniqueFd lock;
    pid_t holder = 0;
    std::string error;
};

// Creates the directory (owner only) when needed and takes a write lock on its lock file. The
// lock is a POSIX record lock, so the kernel names its holder and drops it when the holder ends,
// however it ends; the file itself holds nothing.
InstanceClaim claim_instance(const std::filesystem::path& data_dir);

// Sends the show request to the holder; the error text when that fails.
std::optional<std::string> ask_to_show_main_window(pid_t holder);

}  // namespace orvane
