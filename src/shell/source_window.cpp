// The source-window jump's metadata test and label.
#include "shell/source_window.h"

#include "common/try.h"
#include "common/unicode_text.h"

namespace orvane {
namespace {

bool present(const std::optional<std::string>& text) {
    return text && !trim_unicode_space(*text).empty();
}

}  // namespace

std::string source_window_label(const Task& task) {
    if (task.source_app) return *task.source_app;
    if (task.source_window_title) return *task.source_window_title;
    return "source window";
}

Result<std::string> activate_source_window(WindowActivation& windows, const Task& task) {
    // The working directory alone names no window.
    const bool has_metadata = present(task.source_bundle_id) || present(task.source_app) ||
                              present(task.source_window_title) || task.source_pid.has_value();
    if (!has_metadata) return fail("No source window metadata recorded for this task");
    // The texts go to the lookup exactly as stored; no shell or command line ever sees them.
    WindowTarget target{task.source_pid, task.source_window_title.value_or(""),
                        task.source_app.value_or("")};
    ORVANE_TRY_STATUS(windows.activate(target));
    return source_window_label(task);
}

}  // namespace orvane
