// Finding the web engine's helper processes under /proc and waiting for them at the end.
#include "platform/gtk/engine_processes.h"

#include <dirent.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace orvane {

namespace {

// The leading fields of a process's stat line: the name identifies an engine helper, the parent
// shows whose child it is, and the state tells a zombie from a running process.
struct ProcessStat {
    std::string name;  // the kernel's short name (at most 15 bytes)
    char state = '?';
    pid_t parent = 0;
};

// "pid (name) state ppid ...": the name may hold blanks and parentheses, so it ends at the last
// closing parenthesis.
std::optional<ProcessStat> read_stat(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    // A process that is gone gives empty text and stops here. The size check covers the fixed
    // offsets below: in "42 (a) b) S 7 1" the last parenthesis is at 8, so the name is "a) b", the
    // state is at 10 and the parent starts at 12.
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 4 >= text.size()) {
        return std::nullopt;
    }
    ProcessStat stat;
    stat.name = text.substr(open + 1, close - open - 1);
    stat.state = text[close + 2];
    stat.parent = static_cast<pid_t>(std::strtol(text.c_str() + close + 4, nullptr, 10));
    return stat;
}

std::optional<EngineProcessKind> kind_of(const std::string& name) {
    if (!name.starts_with("WebKit")) return std::nullopt;
    // WebKitNetworkProcess, cut to the kernel's 15 bytes.
    if (name.starts_with("WebKitNetwork")) return EngineProcessKind::storage;
    // Anything else with the prefix counts as content, which wait_for_engine_processes may kill.
    return EngineProcessKind::content;  // WebKitWebProcess, WebKitGPUProcess
}

}  // namespace

std::vector<EngineProcess> engine_processes() {
    std::vector<EngineProcess> found;
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Keeps only entries that are wholly a positive number: "1234" passes, while "self" and
        // "12ab" don't.
        if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
        auto stat = read_stat(static_cast<pid_t>(pid));
        // A process can vanish between the listing and this read, hence the empty case. Only
        // direct children count, not grandchildren.
        if (!stat || stat->parent != self || stat->state == 'Z' || stat->state == 'X') continue;
        if (auto kind = kind_of(stat->name)) found.push_back({static_cast<pid_t>(pid), *kind});
    }
    ::closedir(proc);
    return found;
}

bool process_ended(pid_t pid) {
    auto stat = read_stat(pid);
    return !stat || stat->state == 'Z' || stat->state == 'X';
}

std::vector<EngineProcess> wait_for_engine_processes(std::vector<EngineProcess> processes,
                                                     std::chrono::milliseconds bound) {
    // Prunes as it tests: ended processes leave the captured list, which the later steps and the
    // returned result rely on.
    const auto still_running = [&] {
        std::erase_if(processes, [](const EngineProcess& p) { return process_ended(p.pid); });
        return !processes.empty();
    };
    const auto turn_loop_until = [&](std::chrono::steady_clock::time_point deadline,
                                     const auto& waiting) {
        // The test comes before the clock, so a list that has already ended returns without
        // sleeping, and even a zero bound prunes once.
        while (waiting() && std::chrono::steady_clock::now() < deadline) {
            // Runs whatever is ready without blocking, so the deadline is looked at again soon.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            // Keeps the polling from spinning a core; the wait can overrun its deadline by about
            // one pass.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    turn_loop_until(std::chrono::steady_clock::now() + bound, still_running);
    bool killed = false;
    for (const auto& process : processes) {
        if (process.kind != EngineProcessKind::content) continue;
        ::kill(process.pid, SIGKILL);
        killed = true;
    }
    // With only storage processes left there is nothing to wait for again, which saves up to two
    // seconds.
    if (killed) {
        // The engine collects the killed ones on the loop; the kernel ends them at once.
        const auto content_running = [&] {
            // Called for its pruning alone. Its result would stay true for a lingering storage
            // process and use up the full two seconds.
            still_running();
            return std::any_of(processes.begin(), processes.end(), [](const EngineProcess& p) {
                return p.kind == EngineProcessKind::content;
            });
        };
        turn_loop_until(std::chrono::steady_clock::now() + std::chrono::seconds(2),
                        content_running);
    }
    // Something may have ended since the last check, so the list is pruned once more before it is
    // returned.
    still_running();
    return processes;
}

}  // namespace orvane
