// The web engine's helper processes (page content, network and storage) are children of this
// process: at the end the desktop waits for them to go, so that a quit leaves none behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <vector>

namespace orvane {

enum class EngineProcessKind {
    content,  // draws and runs the pages; holds nothing that is not also elsewhere
    storage,  // the network process: it writes the pages' local storage to disk
};

struct EngineProcess {
    pid_t pid = 0;
    EngineProcessKind kind = EngineProcessKind::content;
};

// The engine's processes that this process started and that still run.
std::vector<EngineProcess> engine_processes();

// Whether the process has ended (gone, or a zombie left for its parent to collect).
bool process_ended(pid_t pid);

// Turns the default main context (the engine collects its children and ends its connections
// there) until every process given has ended, for at most `bound`. A content process still
// running then is killed: past the engine's own grace period it would abort with an error on
// standard error. A storage process is never killed, as it may still be writing the pages'
// storage; it ends on its own once this process has gone. Answers the processes left running.
std::vector<EngineProcess> wait_for_engine_processes(std::vector<EngineProcess> processes,
                                                     std::chrono::milliseconds bound);

}  // namespace orvane
