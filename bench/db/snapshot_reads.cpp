// Times the desktop's snapshot read as the get_snapshot command makes it, on a read-only
// connection beside the running application's writer: the store's read and the record's JSON
// text that goes to the page.
// Usage: snapshot_reads <data dir> <logical today> <runs>; prints one JSON object.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "db/database.h"
#include "records/snapshot.h"

int main(int argc, char** argv) {
    using namespace orvane;
    if (argc != 4) {
        std::cerr << "usage: snapshot_reads <data dir> <logical today> <runs>\n";
        return 2;
    }
    const std::filesystem::path db_path = std::filesystem::path(argv[1]) / "velloran.db";
    const std::string logical_today = argv[2];
    const int runs = std::max(1, std::atoi(argv[3]));
    auto reader = Database::open_reader(db_path, StoreTime{});
    if (!reader) {
        std::cerr << "open: " << reader.error() << "\n";
        return 1;
    }
    std::vector<double> times;
    std::size_t bytes = 0;
    std::size_t tasks = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        auto snapshot = reader->transaction("read snapshot", "read snapshot", [&] {
            return std::as_const(*reader).get_snapshot(logical_today);
        });
        if (!snapshot) {
            std::cerr << "get_snapshot: " << snapshot.error() << "\n";
            return 1;
        }
        const std::string text = snapshot_to_json(*snapshot);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        bytes = text.size();
        tasks = snapshot->today_tasks.size() + snapshot->rollover_tasks.size() +
                snapshot->upcoming_tasks.size();
    }
    std::sort(times.begin(), times.end());
    std::printf("{\"runs\":%d,\"tasks\":%zu,\"bytes\":%zu,\"medianMs\":%.3f}\n", runs, tasks, bytes,
                times[times.size() / 2]);
    return 0;
}
