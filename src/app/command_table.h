// The native command table: the 53 commands the pages call by name, what each is given and
// decodes, where it runs, and its body.
#pragma once

#include <memory>
#include <vector>

#include "app/app_context.h"
#include "app/command_rows.h"
#include "platform/commands.h"

namespace orvane {

// Every row of the table, in the table's order.
const std::vector<CommandRow>& command_table();

// Installs every row into `registry`; the handlers keep `app` alive.
void install_command_table(CommandRegistry& registry, std::shared_ptr<AppContext> app);

}  // namespace orvane
