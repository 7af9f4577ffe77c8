// In-memory desktop and windows for tests of the application and the bridge.
#include "platform/fake_desktop.h"

#include <condition_variable>

#include "common/try.h"

namespace orvane {

namespace {
// Error text of every operation that goes through `check` once the window is closed.
const char* const kClosed = "window closed";
}

// ---- FakeWindow ----

FakeWindow::FakeWindow(FakeDesktop& desktop, const WindowDefinition& definition)
    : m_desktop(desktop), m_label(definition.label) {
    // `definition` stays as it was given; the separate fields below start from it and follow the
    // later calls.
    m_state.definition = definition;
    m_state.visible = definition.visible;
    // A window starts focused only when it is visible, asks for focus and can take it. With
    // `visible` false and the other two true, it starts unfocused.
    m_state.focused = definition.visible && definition.focus && definition.focusable;
    m_state.resizable = definition.resizable;
    m_state.always_on_top = definition.always_on_top;
    m_state.decorated = definition.decorations;
    m_state.skip_taskbar = definition.skip_taskbar;
    m_state.focusable = definition.focusable;
    m_state.title = definition.title;
    m_state.size = definition.size;
    m_state.min_size = definition.min_size;
    m_state.max_size = definition.max_size;
    m_state.position = definition.position.value_or(LogicalPosition{0, 0});
}

// The caller holds `m_mutex`. The closed test comes first, so a closed window answers "window
// closed" even when a failure is set for the same operation.
Status FakeWindow::check(std::string_view operation) const {
    if (m_state.closed) return fail(kClosed);
    auto it = m_failures.find(operation);
    if (it != m_failures.end()) return fail(it->second);
    return {};
}

// Expands to plain statements, not a block, so the guard holds `m_mutex` until the method returns,
// and the body supplies the `return`. The name is recorded before the check, so a failed call
// still shows up in `operations()`. The mutex is not recursive: a body must not call another
// method that locks it. The body is variadic because commas inside braces would otherwise split it
// into several arguments.
#define FAKE_OP(name, ...)                      \
    std::lock_guard<std::mutex> guard(m_mutex); \
    m_operations.emplace_back(name);            \
    ORVANE_TRY_STATUS(check(name));             \
    __VA_ARGS__

Status FakeWindow::show() { FAKE_OP("show", m_state.visible = true; return {};) }
Status FakeWindow::hide() {
    // Hiding drops the focus, and a later `show` does not give it back; that takes `set_focus`.
    FAKE_OP("hide", m_state.visible = false; m_state.focused = false; return {};)
}
Status FakeWindow::set_focus() {
    // On a window that cannot take focus this succeeds and changes nothing.
    FAKE_OP("set_focus", if (m_state.focusable) m_state.focused = true; return {};)
}

Status FakeWindow::close() {
    // Copied out under the lock and called after it is released, so the handler may call back into
    // this window without deadlock.
    std::function<void(const WindowEvent&)> handler;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // A second close fails here, before the handler is reached, so `Destroyed` is sent once
        // per window.
        ORVANE_TRY_STATUS(check("close"));
        m_state.closed = true;
        m_state.visible = false;
        handler = m_handler;
    }
    // The label is given up before the event goes out, and with `m_mutex` already released.
    m_desktop.forget(m_label);
    if (handler) handler(WindowEvent{WindowEventKind::Destroyed, {}, {}});
    return {};
}

Result<bool> FakeWindow::is_visible() { FAKE_OP("is_visible", return m_state.visible;) }
Result<bool> FakeWindow::is_focused() { FAKE_OP("is_focused", return m_state.focused;) }
Status FakeWindow::set_title(const std::string& title) {
    FAKE_OP("set_title", m_state.title = title; return {};)
}
Result<std::string> FakeWindow::title() { FAKE_OP("title", return m_state.title;) }

namespace {
// Limits each axis on its own. The minimum is applied last, so it wins over a smaller maximum:
// width 500 with maximum 300 and minimum 400 becomes 300, then 400.
LogicalSize clamp_size(LogicalSize size, const std::optional<LogicalSize>& min,
                       const std::optional<LogicalSize>& max) {
    if (max) {
        size.width = std::min(size.width, max->width);
        size.height = std::min(size.height, max->height);
    }
    if (min) {
        size.width = std::max(size.width, min->width);
        size.height = std::max(size.height, min->height);
    }
    return size;
}
}  // namespace

// A window that is not resizable takes any size set by code and holds it.
Status FakeWindow::set_size(LogicalSize size) {
    // With a maximum width of 800, a width of 2000 is stored as 800 when the window is resizable
    // and as 2000 when it is not.
    FAKE_OP("set_size", m_state.size = m_state.resizable
                                           ? clamp_size(size, m_state.min_size, m_state.max_size)
                                           : size;
            return {};)
}
Status FakeWindow::set_min_size(std::optional<LogicalSize> size) {
    // A new limit acts on the current size at once. Width 300 with a new minimum of 400 becomes
    // 400, and taking the minimum away later leaves it at 400.
    FAKE_OP("set_min_size", m_state.min_size = size;
            m_state.size = clamp_size(m_state.size, m_state.min_size, m_state.max_size); return {};)
}
Status FakeWindow::set_max_size(std::optional<LogicalSize> size) {
    FAKE_OP("set_max_size", m_state.max_size = size;
            m_state.size = clamp_size(m_state.size, m_state.min_size, m_state.max_size); return {};)
}
Status FakeWindow::set_position(LogicalPosition position) {
    FAKE_OP("set_position", m_state.position = position; return {};)
}

Result<double> FakeWindow::scale_factor() {
    // Locks, records and fails as "current_monitor"; the scale has no operation name of its own.
    // To make it fail, set a failure for "current_monitor".
    ORVANE_TRY(monitor, current_monitor());
    return monitor ? (monitor)->scale_factor : 1.0;
}

// Fake windows have no frame: inner and outer rectangles are the same.
Result<PhysicalPosition> FakeWindow::outer_position() {
    return physical_position("outer_position");
}
Result<PhysicalPosition> FakeWindow::inner_position() {
    return physical_position("inner_position");
}
Result<PhysicalSize> FakeWindow::outer_size() { return physical_size("outer_size"); }
Result<PhysicalSize> FakeWindow::inner_size() { return physical_size("inner_size"); }

Result<PhysicalPosition> FakeWindow::physical_position(std::string_view operation) {
    // The scale must be read before `FAKE_OP` takes `m_mutex`, because `current_monitor` locks the
    // same mutex. One call therefore records "current_monitor" and then `operation`. At scale 2,
    // the logical position 100, 50 is answered as 200, 100.
    ORVANE_TRY(scale, scale_factor());
    FAKE_OP(operation,
            return PhysicalPosition{m_state.position.x * scale, m_state.position.y * scale};)
}

Result<PhysicalSize> FakeWindow::physical_size(std::string_view operation) {
    // Read ahead of the lock for the same reason as in `physical_position`. At scale 1.5, a size
    // of 800 by 600 is answered as 1200 by 900.
    ORVANE_TRY(scale, scale_factor());
    FAKE_OP(operation,
            return PhysicalSize{m_state.size.width * scale, m_state.size.height * scale};)
}

Result<std::optional<Monitor>> FakeWindow::current_monitor() {
    {
        // The window's lock ends with this block, before the desktop's is taken, so the two are
        // not held together and need no fixed order.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_operations.emplace_back("current_monitor");
        ORVANE_TRY_STATUS(check("current_monitor"));
    }
    std::lock_guard<std::mutex> guard(m_desktop.m_mutex);
    // Without a current monitor set, the window counts as being on the primary one, so a
    // successful answer always holds a monitor.
    return m_desktop.m_current ? m_desktop.m_current : std::optional<Monitor>(m_desktop.m_primary);
}

Result<std::optional<Monitor>> FakeWindow::primary_monitor() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_operations.emplace_back("primary_monitor");
        ORVANE_TRY_STATUS(check("primary_monitor"));
    }
    std::lock_guard<std::mutex> guard(m_desktop.m_mutex);
    return std::optional<Monitor>(m_desktop.m_primary);
}

Status FakeWindow::set_resizable(bool resizable) {
    // Changes only the flag: the present size stays, and the next `set_size` decides by the new
    // value whether to apply the limits.
    FAKE_OP("set_resizable", m_state.resizable = resizable; return {};)
}
Result<bool> FakeWindow::is_resizable() { FAKE_OP("is_resizable", return m_state.resizable;) }
Status FakeWindow::set_always_on_top(bool on_top) {
    FAKE_OP("set_always_on_top", m_state.always_on_top = on_top; return {};)
}
Result<bool> FakeWindow::is_always_on_top() {
    FAKE_OP("is_always_on_top", return m_state.always_on_top;)
}
Result<bool> FakeWindow::is_decorated() { FAKE_OP("is_decorated", return m_state.decorated;) }
Status FakeWindow::set_skip_taskbar(bool skip) {
    FAKE_OP("set_skip_taskbar", m_state.skip_taskbar = skip; return {};)
}
Status FakeWindow::set_focusable(bool focusable) {
    // A window that can no longer take focus loses the focus it has; making it focusable again
    // does not restore it.
    FAKE_OP("set_focusable", m_state.focusable = focusable; if (!focusable) m_state.focused = false;
            return {};)
}
Status FakeWindow::set_ignore_cursor_events(bool ignore) {
    FAKE_OP("set_ignore_cursor_events", m_state.ignore_cursor_events = ignore; return {};)
}
void FakeWindow::start_dragging(std::function<void(Status)> ended) {
    // Declared outside the block so that `ended` runs after the lock is released. `ended` is
    // called on failure too, with the error, and must not be empty.
    Status started;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_operations.emplace_back("start_dragging");
        started = check("start_dragging");
        // Counts only drags that started; a refused one is still in `operations()`.
        if (started) ++m_state.drag_count;
    }
    // The fake pointer lets go at once.
    ended(started);
}

// The fake's hold ends only when released: the tests read the limit it was given.
Status FakeWindow::hold_view(std::chrono::milliseconds at_most) {
    FAKE_OP("hold_view", m_state.view_held = true; m_state.view_hold_limit = at_most; return {};)
}
// `view_hold_limit` keeps the limit of the last hold, so it can still be read after the release.
Status FakeWindow::release_view() { FAKE_OP("release_view", m_state.view_held = false; return {};) }

#undef FAKE_OP

void FakeWindow::set_event_handler(std::function<void(const WindowEvent&)> handler) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Replaces the earlier handler. An empty function removes it, since `close` and `fire` test
    // for one before calling.
    m_handler = std::move(handler);
}

// A copy taken under the lock: later operations do not change it, and it can still be read after
// the window is closed.
FakeWindowState FakeWindow::state() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_state;
}

std::vector<ReceivedEvent> FakeWindow::events() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_events;
}

std::vector<std::string> FakeWindow::operations() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_operations;
}

void FakeWindow::clear_operations() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_operations.clear();
}

void FakeWindow::clear_events() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_events.clear();
}

void FakeWindow::fail_operation(std::string operation, std::string error) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Setting the same operation again replaces its error text. The name must match the one passed
    // to `check` exactly.
    m_failures[std::move(operation)] = std::move(error);
}

// Only calls the handler; `m_state` stays as it was, so a test that needs both must change the
// state as well. The handler runs outside the lock and may use the window.
void FakeWindow::fire(const WindowEvent& event) {
    std::function<void(const WindowEvent&)> handler;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        handler = m_handler;
    }
    if (handler) handler(event);
}

void FakeWindow::deliver(ReceivedEvent event) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Events that reach a window after it was closed are dropped; those received earlier stay
    // readable.
    if (!m_state.closed) m_events.push_back(std::move(event));
}

// ---- services ----

void FakeNotifications::show(const Notification& notification, std::function<void(Status)> done) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_shown.push_back(notification);
    }
    // Reports success at once, outside the lock. The callback may be empty here, unlike the one
    // given to `ask`.
    if (done) done({});
}

std::vector<Notification> FakeNotifications::shown() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_shown;
}

void FakeMessageDialogs::ask(const MessageBox& box,
                             std::function<void(Result<std::string>)> answer) {
    Result<std::string> reply;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_asked.push_back(box);
        // The answer is copied, so it serves every later box until `set_answer` changes it. The
        // callback runs after the lock is released and may itself call `ask` or `set_answer`.
        reply = m_answer;
    }
    answer(std::move(reply));
}

void FakeMessageDialogs::set_answer(Result<std::string> answer) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_answer = std::move(answer);
}

std::vector<MessageBox> FakeMessageDialogs::asked() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_asked;
}

// ---- FakeDesktop ----

FakeDesktop::FakeDesktop(const CommandRegistry& commands)
    : m_bridge(*this, commands), m_main_thread(std::this_thread::get_id()) {
    // At scale 1, logical and physical numbers are equal until a test calls `set_monitors`.
    m_primary.name = "FAKE-1";
    m_primary.bounds = {0, 0, 1920, 1080};
    m_primary.work_area = {0, 0, 1920, 1040};
    m_primary.scale_factor = 1;
}

FakeDesktop::~FakeDesktop() = default;

Result<std::shared_ptr<Window>> FakeDesktop::create_window(const WindowDefinition& definition) {
    // The window keeps a reference to this desktop, so a caller holding the pointer must not use
    // it after the desktop is gone. When `add` fails, the new window is dropped and the error
    // returned.
    auto window = std::make_shared<FakeWindow>(*this, definition);
    ORVANE_TRY_STATUS(m_windows.add(window));
    return std::shared_ptr<Window>(window);
}

std::shared_ptr<Window> FakeDesktop::window(std::string_view label) {
    return m_windows.find(label);
}

std::shared_ptr<FakeWindow> FakeDesktop::fake_window(std::string_view label) {
    return m_windows.find(label);
}

std::vector<std::string> FakeDesktop::window_labels() { return m_windows.labels(); }

void FakeDesktop::forget(const std::string& label) { m_windows.remove(label); }

void FakeDesktop::emit(std::string_view event, const nlohmann::json& payload) {
    // Both ways of sending end in `emit_text`, so windows record JSON text either way.
    emit_text(event, compact_json(payload));
}

void FakeDesktop::emit_text(std::string_view event, std::string payload_json) {
    // The payload is copied for each window, not moved, because the next one needs it too.
    for (const auto& window : m_windows.all()) window->deliver({std::string(event), payload_json});
}

void FakeDesktop::post(std::function<void()> task) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Only queues, even on the main thread; the task waits for `run_posted` or `run_delayed`.
    m_posted.push_back(std::move(task));
}

void FakeDesktop::post_delayed(std::chrono::milliseconds delay, std::function<void()> task) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_delayed.emplace_back(delay, std::move(task));
}

std::vector<std::chrono::milliseconds> FakeDesktop::run_delayed() {
    std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> due;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Takes the whole queue first. A delayed task that posts itself again lands in the emptied
        // queue and waits for the next call, so a repeating timer runs once per call.
        due.swap(m_delayed);
    }
    std::vector<std::chrono::milliseconds> delays;
    // The delays neither sort the tasks nor make the call wait: a task of 500 ms posted before one
    // of 100 ms runs first, and the result is 500, 100.
    for (auto& [delay, task] : due) {
        delays.push_back(delay);
        task();
    }
    // Posted tasks run after all the delayed ones, not between them.
    run_posted();
    return delays;
}

// The main thread is the one that constructed the desktop.
bool FakeDesktop::on_main_thread() const { return std::this_thread::get_id() == m_main_thread; }

void FakeDesktop::quit(int exit_code) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // The first code wins: `quit(1)` followed by `quit(0)` leaves 1. Queued tasks can still be run
    // afterwards.
    if (!m_quit_code) m_quit_code = exit_code;
}

std::optional<int> FakeDesktop::quit_code() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_quit_code;
}

void FakeDesktop::run_posted() {
    for (;;) {
        // One task is taken under the lock and run outside it, so it can post more. Those go to
        // the back and run in this same call; a task that always posts itself again would keep the
        // loop from ending.
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_posted.empty()) return;
            task = std::move(m_posted.front());
            m_posted.pop_front();
        }
        task();
    }
}

void FakeDesktop::set_monitors(Monitor primary, std::optional<Monitor> current) {
    // Windows read the monitors at each question, so the new scale applies to their next answer;
    // no event is sent.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_primary = std::move(primary);
    m_current = std::move(current);
}

CommandResult FakeDesktop::invoke(std::string_view window_label, std::string_view name,
                                  nlohmann::json args, PageOrigin origin,
                                  std::chrono::milliseconds timeout) {
    struct Slot {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<CommandResult> answer;
    };
    // Shared with the reply's sink, because a worker may answer after the wait has timed out and
    // this call has returned.
    auto slot = std::make_shared<Slot>();
    Reply reply([slot](CommandResult answer) {
        // Through the page's wire form, so a test sees what a page would.
        std::string wire = encode_bridge_reply(answer);
        // Parsing sorts object keys, so the value returned here does not show the key order a
        // record writer produced.
        json parsed = json::parse(wire);
        CommandResult seen = parsed["ok"].get<bool>()
                                 ? CommandResult(CommandValue(parsed["value"]))
                                 : CommandResult(fail(parsed["error"].get<std::string>()));
        std::lock_guard<std::mutex> guard(slot->mutex);
        slot->answer = std::move(seen);
        slot->ready.notify_all();
    });
    CommandCall call{std::string(window_label), std::string(name), std::move(args)};
    m_bridge.handle(std::move(call), origin, reply);
    // Locked only after `handle` returns: a command that answers at once runs the sink on this
    // thread, and the sink takes the same mutex.
    std::unique_lock<std::mutex> lock(slot->mutex);
    // An answer already present returns without waiting. Posted tasks are not run during the wait,
    // so a command that answers from one needs another thread to call `run_posted`.
    if (!slot->ready.wait_for(lock, timeout, [&] { return slot->answer.has_value(); })) {
        return fail("no answer");
    }
    return std::move(*slot->answer);
}

}  // namespace orvane
