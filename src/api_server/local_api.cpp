// Wiring of the local API to the store, the AI squad and the application's events.
#include "api_server/local_api.h"

#include "api_server/routes.h"
#include "common/event_names.h"
#include "records/settings.h"

namespace orvane {

std::shared_ptr<ApiServerState> new_api_server_state(std::filesystem::path data_dir, DbState db,
                                                     std::function<void()> change_callback,
                                                     LocalApiOptions options) {
    auto squad = std::make_shared<AiSquadStore>(options.squad_clock);
    // The router lives as long as any server that uses it, so it holds its own share of the
    // store and the squad.
    ApiRequestHandler handler = [db, squad](const ApiRequest& request, std::uint16_t port) {
        return route_request(request, *db, *squad, port);
    };
    return std::make_shared<ApiServerState>(std::move(data_dir), std::move(handler),
                                            std::move(change_callback), std::move(squad),
                                            options.server);
}

std::shared_ptr<ApiServerState> new_api_server_state(std::filesystem::path data_dir, DbState db,
                                                     std::shared_ptr<EventSink> events,
                                                     LocalApiOptions options) {
    auto state = new_api_server_state(
        std::move(data_dir), std::move(db),
        [events] { events->emit(event_name::tasks_updated, nullptr); }, std::move(options));
    state->set_activity_emitter([events](const nlohmann::json& payload) {
        events->emit(event_name::ai_activity, payload);
    });
    state->set_attention_emitter([events](const nlohmann::json& payload) {
        events->emit(event_name::focus_attention_pulse, payload);
    });
    return state;
}

Status start_api_server(ApiServerState& state, const Settings& settings) {
    return state.start({settings.ai_api_enabled, settings.ai_api_port, settings.ai_api_token});
}

void stop_api_server(ApiServerState& state) { state.stop(); }

std::optional<std::uint16_t> running_api_port(ApiServerState& state) {
    return state.running_port();
}

}  // namespace orvane
