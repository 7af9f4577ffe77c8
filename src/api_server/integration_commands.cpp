// Integration commands: each holds the DbState lock only while it reads or changes the
// settings, and takes the running-server lock after releasing it.
#include "api_server/integration_commands.h"

#include "ai_service/ai_integration.h"
#include "api_server/local_api.h"
#include "common/try.h"
#include "records/settings.h"

namespace orvane {

namespace {

// The settings' integration info with the running server's port and its last start's failure.
AiIntegrationInfo info_of(const Settings& settings, ApiServerState& api) {
    AiIntegrationInfo info = build_integration_info(settings, api.running_port());
    info.start_error = api.start_error();
    return info;
}

}  // namespace

Result<AiIntegrationInfo> get_ai_integration_info(DbGuard& db, ApiServerState& api) {
    Result<Settings> settings = [&]() -> Result<Settings> {
        ORVANE_TRY(locked, db.lock());
        return locked->ensure_ai_api_token();
    }();
    if (!settings) return fail(settings.error());
    return info_of(*settings, api);
}

Result<AiIntegrationInfo> regenerate_ai_api_token(
    DbGuard& db, ApiServerState& api,
    const std::function<void(const Settings&)>& settings_updated) {
    Result<Settings> saved = [&]() -> Result<Settings> {
        ORVANE_TRY(locked, db.lock());
        return locked->regenerate_ai_api_token();
    }();
    if (!saved) return fail(saved.error());
    if (auto started = start_api_server(api, *saved); !started) return fail(started.error());
    if (settings_updated) settings_updated(*saved);
    return info_of(*saved, api);
}

}  // namespace orvane
