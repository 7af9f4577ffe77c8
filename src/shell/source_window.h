// The jump to the window a task came from: which of the task's source fields find the window,
// the label the jump answers with, and the switch itself.
#pragma once

#include <string>

#include "common/result.h"
#include "platform/window_activation.h"
#include "records/task.h"

namespace orvane {

// The task's source application, else its source window title, else "source window".
std::string source_window_label(const Task& task);

// Brings the task's source window to the front; answers the label. A task with no source
// application, bundle, window title (blank ones do not count) or process id fails with
// "No source window metadata recorded for this task" and nothing is looked up.
Result<std::string> activate_source_window(WindowActivation& windows, const Task& task);

}  // namespace orvane
