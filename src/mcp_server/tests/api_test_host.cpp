// A small host that serves the real local API over the real store in a given data folder, for
// the client end-to-end test and benchmark when the desktop application cannot serve it.
// Usage: orvane_api_test_host <data dir>; ends on SIGTERM or SIGINT, removing api.json.
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "api_server/local_api.h"
#include "db/database.h"
#include "records/settings.h"
#include "state/db_state.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: orvane_api_test_host <data dir>\n", stderr);
        return 2;
    }
    umask(077);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGPIPE);
    // Blocked before any thread starts, so that every thread inherits the mask and the signals
    // wait for sigwait below.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    const std::filesystem::path data_dir = argv[1];
    auto database = orvane::Database::open(data_dir);
    if (!database) {
        std::fprintf(stderr, "open store: %s\n", database.error().c_str());
        return 1;
    }
    auto settings = database->ensure_ai_api_token();
    if (!settings) {
        std::fprintf(stderr, "settings: %s\n", settings.error().c_str());
        return 1;
    }
    orvane::DbState db = orvane::make_db_state(std::move(*database));
    auto api = orvane::new_api_server_state(data_dir, db, [] {});
    if (auto started = orvane::start_api_server(*api, *settings); !started) {
        std::fprintf(stderr, "start local API: %s\n", started.error().c_str());
        return 1;
    }
    int received = 0;
    do {
        sigwait(&stop_signals, &received);
    } while (received == SIGPIPE);
    orvane::stop_api_server(*api);
    return 0;
}
