// What the application's start-up, exit and commands use of the local API: the state object
// wired to the store and the AI squad, and start/stop from the Settings record.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "api_server/api_server_state.h"
#include "common/events.h"
#include "common/result.h"
#include "state/db_state.h"

namespace orvane {

struct Settings;

struct LocalApiOptions {
    std::shared_ptr<const Clock> squad_clock = system_clock();
    ApiServerOptions server;
};

// The state with an empty AI squad and no running server; routes answer from `db`. The change
// callback runs after every request that changed data ("tasks-updated").
std::shared_ptr<ApiServerState> new_api_server_state(std::filesystem::path data_dir, DbState db,
                                                     std::function<void()> change_callback,
                                                     LocalApiOptions options = {});

// The same with the three senders going to `events`: the change as "tasks-updated" (null
// payload), then "ai-activity" and "focus-attention-pulse".
std::shared_ptr<ApiServerState> new_api_server_state(std::filesystem::path data_dir, DbState db,
                                                     std::shared_ptr<EventSink> events,
                                                     LocalApiOptions options = {});

// Reads `aiApiEnabled`, `aiApiPort` and `aiApiToken` only. Callers release the DbState lock first.
Status start_api_server(ApiServerState& state, const Settings& settings);
void stop_api_server(ApiServerState& state);
std::optional<std::uint16_t> running_api_port(ApiServerState& state);

}  // namespace orvane
