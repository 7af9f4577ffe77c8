// The native command table: the 53 commands the pages call by name, their argument decoding,
// the state each is given, and whether it answers at once on the main thread or as a task.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/app_context.h"
#include "platform/commands.h"

namespace orvane {

enum class CommandRuns { main_thread, task };

struct CommandInfo {
    std::string_view name;
    CommandRuns runs;
};

// Every command of the table, in the table's order.
extern const CommandInfo kCommandTable[53];

// The answer of a command whose body is not part of this build yet.
std::string command_not_available(std::string_view command);

// Installs every command of the table into `registry`; the handlers keep `app` alive.
void install_command_table(CommandRegistry& registry, std::shared_ptr<AppContext> app);

}  // namespace orvane
