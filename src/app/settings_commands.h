// The settings save of the pages: the token kept or made, the store's normalised record, then
// the side effects (local API, tray, every window told) outside the store lock.
#pragma once

#include "app/app_context.h"
#include "platform/commands.h"
#include "records/settings.h"

namespace orvane {

CommandResult save_settings(AppContext& app, DbGuard& db, Settings settings);

}  // namespace orvane
