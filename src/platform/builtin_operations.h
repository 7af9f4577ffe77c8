// The shell's built-in operations ("plugin:module|operation") that this platform carries out,
// over the Desktop and Window interfaces. The grant is checked before they are reached.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/commands.h"

namespace orvane {

class Desktop;

// "{operation} is not supported on this platform": granted, but nothing here can do it.
std::string operation_not_supported(std::string_view operation);

class BuiltinOperations {
  public:
    explicit BuiltinOperations(Desktop& desktop);

    // Runs a granted operation for the calling window; one answer goes to `reply`. The target
    // window is the caller unless the arguments name another by `label`.
    void run(const CommandCall& call, Reply reply) const;

    bool supports(std::string_view operation) const;

  private:
    using Operation = std::function<void(const CommandCall&, const Reply&)>;
    void add(std::string_view operation, Operation body);
    void add_window_ops();
    void add_app_ops();
    void add_event_ops();
    void add_notification_ops();
    void add_dialog_ops();

    Desktop& m_desktop;
    std::unordered_map<std::string, Operation> m_operations;
};

}  // namespace orvane
