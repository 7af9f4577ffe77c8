// Serves the local API over a fresh store seeded with N tasks, for the wrk benchmark: prints the
// bound port on one line, then serves until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "api_server/local_api.h"
#include "db/database.h"
#include "records/records.h"

int main(int argc, char** argv) {
    using namespace orvane;
    if (argc != 4) {
        std::cerr << "usage: bench_api_server DATA_DIR TOKEN TASK_COUNT\n";
        return 2;
    }
    const std::filesystem::path data_dir = argv[1];
    const std::string token = argv[2];
    const int count = std::atoi(argv[3]);

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // Blocked before any thread starts, so every thread leaves them to sigwait below.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    auto database = Database::open(data_dir);
    if (!database) {
        std::cerr << "open store: " << database.error() << "\n";
        return 1;
    }
    auto settings = database->get_settings();
    for (int i = 0; i < count && settings; ++i) {
        CreateTaskInput input;
        input.title = "Benchmark task " + std::to_string(i);
        input.priority = "P" + std::to_string(i % 4);
        input.estimated_min = 15 + i % 60;
        input.notes = "Seeded for the local API benchmark";
        input.scheduled_date = "2026-01-01";
        if (auto created = database->create_task(input); !created) {
            std::cerr << "seed: " << created.error() << "\n";
            return 1;
        }
    }
    DbState db = make_db_state(std::move(*database));
    auto api = new_api_server_state(data_dir, db, [] {});
    if (auto started = api->start({true, 0, token}); !started) {
        std::cerr << "start: " << started.error() << "\n";
        return 1;
    }
    std::cout << *api->running_port() << std::endl;
    int received = 0;
    sigwait(&stop_signals, &received);
    api->stop();
    return 0;
}
