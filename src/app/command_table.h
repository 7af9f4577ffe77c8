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
// Runs a command body on a worker thread of its own; the body's answer, or the text of an
// exception that escapes it, answers the page, and the process goes on.
void run_on_worker(std::shared_ptr<AppContext> app, CommandBody body, CommandCall call,
                   Reply reply);

void install_command_table(CommandRegistry& registry, std::shared_ptr<AppContext> app);

}  // namespace orvane
