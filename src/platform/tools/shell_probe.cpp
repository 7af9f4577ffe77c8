// Measures the desktop layer: time from process start to the main page's first paint, and the
// resident memory of this process and its web processes with one idle window.
// Usage (under an X server): shell_probe [idle seconds, default 5]
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/main_window.h"
#include "platform/commands.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/page_driver.h"

namespace {

// The probe opens the main window, waits for its first paint, lets it idle and prints one line of
// JSON with times and memory use. All instants are epoch milliseconds, because the process start
// worked out from /proc and the page's performance.timeOrigin can then be subtracted from each
// other; a clock change during the run would distort them. Start and entry times are taken before
// GTK is set up, and memory is read only after the idle wait.
double now_epoch_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Process start as epoch milliseconds: boot time plus the start tick count of /proc/self/stat.
double process_start_epoch_ms() {
    std::ifstream stat_file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or a ")", so the last ")"
    // is the one to search for. Two characters further on, field 3 begins.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) fields >> field;  // field 22: starttime
    double ticks = std::stod(field);
    std::ifstream proc_stat("/proc/stat");
    std::string line;
    double boot = 0;
    while (std::getline(proc_stat, line)) {
        if (line.rfind("btime ", 0) == 0) boot = std::stod(line.substr(6));
    }
    // btime has whole seconds only; uptime gives the finer boot instant.
    std::ifstream uptime_file("/proc/uptime");
    double uptime = 0;
    uptime_file >> uptime;
    double boot_ms = now_epoch_ms() - uptime * 1000.0;
    (void)boot;
    // starttime counts clock ticks since boot: at 100 ticks a second, 250 ticks are 2500 ms, and
    // the result is no finer than 10 ms.
    return boot_ms + ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Process {
    int pid;
    int parent;
    std::string name;
    long rss_kib;
    long pss_kib;  // shared pages split between the processes that map them
};

// Gives 0 when the file cannot be read, as for another user's process or one that has just ended.
// The colon in "Pss:" keeps out longer names such as "Pss_Anon:".
long pss_kib(const std::filesystem::path& proc_dir) {
    std::ifstream rollup(proc_dir / "smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
    }
    return 0;
}

std::vector<Process> processes() {
    std::vector<Process> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        // Only directories named by a number are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        // A process may end between the listing and the reading of its status. It then stays in
        // the list with an empty name, parent 0 and no memory. Kernel threads have no VmRSS line
        // and also keep 0.
        Process p{std::stoi(name), 0, "", 0, 0};
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) p.name = line.substr(6);
            if (line.rfind("PPid:", 0) == 0) p.parent = std::stoi(line.substr(6));
            if (line.rfind("VmRSS:", 0) == 0) p.rss_kib = std::stol(line.substr(7));
        }
        p.pss_kib = pss_kib(entry.path());
        out.push_back(p);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const double started = process_start_epoch_ms();
    const double main_entered = now_epoch_ms();
    // atoi turns text that is not a number into 0, which means no idle time.
    const int idle_seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    orvane::CommandRegistry commands;
    auto created = orvane::GtkDesktop::create({nullptr, &commands, "orvane-probe", {}});
    if (!created) {
        std::fprintf(stderr, "%s\n", created.error().c_str());
        return 1;
    }
    auto& desktop = **created;
    const double shell_ready = now_epoch_ms();
    auto window = desktop.create_window(orvane::main_window_definition());
    if (!window) {
        std::fprintf(stderr, "%s\n", window.error().c_str());
        return 1;
    }
    (void)(*window)->show();
    auto* view = std::dynamic_pointer_cast<orvane::GtkWebWindow>(*window)->web_view();

    // First paint as the page itself records it.
    std::string paint;
    // `paint` lives outside the lambda so that the last answer is still there after the wait. When
    // 20 seconds pass without a paint entry, it is "null" or empty and becomes -1 below.
    orvane::spin_until(
        [&] {
            paint = orvane::evaluate_in_page(
                view,
                "(() => { const e = performance.getEntriesByType('paint')"
                ".find(p => p.name === 'first-contentful-paint') || "
                "performance.getEntriesByType('paint')[0]; "
                "return e ? performance.timeOrigin + e.startTime : null; })()");
            return paint != "null" && !paint.empty();
        },
        std::chrono::seconds(20));
    std::string text = orvane::evaluate_in_page(view, "document.body.innerText.slice(0, 80)");
    double first_paint = paint == "null" || paint.empty() ? -1 : std::stod(paint);

    // Idle: nothing happens on the native side; let the web view settle.
    orvane::spin_for(std::chrono::seconds(idle_seconds));

    std::map<int, std::vector<Process>> children;
    std::vector<Process> all = processes();
    for (const Process& p : all) children[p.parent].push_back(p);
    long total = 0;
    long total_pss = 0;
    std::string parts;
    std::vector<int> stack{static_cast<int>(getpid())};
    // The walk below adds only children, so this process is counted here. It also comes first in
    // `parts`, which is why its entry has no leading comma.
    for (const Process& p : all) {
        if (p.pid == getpid()) {
            total += p.rss_kib;
            total_pss += p.pss_kib;
            parts += "\"" + p.name + "\":" + std::to_string(p.rss_kib);
        }
    }
    // Walks down from this process, so that helpers of helpers count too. A process has one parent
    // and is therefore added once; one that is no longer a descendant is left out. The pid in the
    // key keeps apart web processes of the same name.
    while (!stack.empty()) {
        int pid = stack.back();
        stack.pop_back();
        for (const Process& child : children[pid]) {
            // The two totals differ by the shared pages: 30 MiB mapped by three processes adds 90
            // MiB to the RSS total but 30 MiB to the PSS total.
            total += child.rss_kib;
            total_pss += child.pss_kib;
            parts += ",\"" + child.name + "#" + std::to_string(child.pid) +
                     "\":" + std::to_string(child.rss_kib);
            stack.push_back(child.pid);
        }
    }
    // The page text is put in without added quotes, so the line is valid JSON only if
    // evaluate_in_page returns JSON text.
    std::printf(
        "{\"main_entered_ms\":%.1f,\"shell_ready_ms\":%.1f,\"first_paint_ms\":%.1f,\"rss_total_"
        "kib\":%ld,\"pss_total_kib\":%ld,\"rss_kib\":{%s},"
        "\"page_text\":%s}\n",
        main_entered - started, shell_ready - started,
        first_paint < 0 ? -1.0 : first_paint - started, total, total_pss, parts.c_str(),
        text.empty() ? "null" : text.c_str());
    return 0;
}
