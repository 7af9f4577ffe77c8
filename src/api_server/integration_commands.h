// The settings drawer's two integration commands: the connection information of the local API,
// and a new bearer token with the API restarted on it.
#pragma once

#include <functional>

#include "api_server/api_server_state.h"
#include "common/result.h"
#include "records/ai_squad.h"
#include "state/db_state.h"

namespace orvane {

struct Settings;

// Makes sure a token exists (saved only; no restart, no event), then describes the API.
Result<AiIntegrationInfo> get_ai_integration_info(DbGuard& db, ApiServerState& api);

// Saves a new token, restarts the API with it (the DbState lock released first), then calls
// `settings_updated` with the saved record ("settings-updated") and describes the API. When the
// restart fails its text is returned, the token stays saved and nothing is sent.
Result<AiIntegrationInfo> regenerate_ai_api_token(
    DbGuard& db, ApiServerState& api, const std::function<void(const Settings&)>& settings_updated);

}  // namespace orvane
