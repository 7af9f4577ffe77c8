// The application handle's small helpers: event forwarding, task threads, state lookups.
#include "app/app_context.h"

#include "app/shell_parts.h"
#include "platform/commands.h"

namespace orvane {

// Guards one desktop pointer with a mutex that is held through the whole send. An event from
// another thread therefore either finishes before `detach` returns or finds null and is dropped,
// and `detach` waits for a send in progress. The rest looks up the database state for commands and
// builds the application handle in two steps.
void DesktopEvents::emit(std::string_view event, const nlohmann::json& payload) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_desktop != nullptr) m_desktop->emit(event, payload);
}

void DesktopEvents::emit_text(std::string_view event, std::string payload_json) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_desktop != nullptr) m_desktop->emit_text(event, std::move(payload_json));
}

void DesktopEvents::detach() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_desktop = nullptr;
}

bool ThreadTaskRunner::spawn(std::string_view what, std::function<void()> task,
                             EscapeHandler on_escape) {
    return start_background(what, std::move(task), std::move(on_escape));
}

Result<DbState> AppContext::db_for(std::string_view command) const {
    // `get` copies the slot under its lock, so the test and the return below see the same value
    // even if `set` runs meanwhile.
    auto state = db.get();
    if (!state) return fail(state_not_managed("state", command));
    return *state;
}

std::shared_ptr<AppContext> make_app_context(Desktop& desktop, TaskRunner& tasks,
                                             const WindowFeaturesFactory& make_windows) {
    auto app = std::make_shared<AppContext>(desktop, tasks);
    // `ShellParts` and `make_windows` both take the handle by reference, so it has to exist before
    // this second step.
    app->shell_parts = std::make_shared<ShellParts>(*app, make_windows(*app));
    return app;
}

}  // namespace orvane
