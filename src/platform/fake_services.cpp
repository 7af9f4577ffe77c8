// In-memory desktop services for tests.
#include "platform/fake_services.h"

#include <algorithm>

#include "common/unicode_text.h"

namespace orvane {

// ---- FakeGlobalShortcuts ----

Status FakeGlobalShortcuts::register_shortcut(const Accelerator& accelerator) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Logged before the checks below, so attempts() also shows refused and repeated calls.
    m_attempts.push_back(accelerator);
    // A taken entry wins over a held one: take() after a successful registration makes the next
    // register call fail, yet the combination stays in m_registered and press() still delivers it.
    for (const auto& [taken, error] : m_taken) {
        if (taken == accelerator) return fail(error);
    }
    // Two successful calls for one combination leave a single entry here but two in m_attempts.
    if (std::find(m_registered.begin(), m_registered.end(), accelerator) == m_registered.end()) {
        m_registered.push_back(accelerator);
    }
    return {};
}

void FakeGlobalShortcuts::unregister_all() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_registered.clear();
    // Counts calls, not released combinations, so it rises even when nothing was held.
    ++m_unregister_count;
}

void FakeGlobalShortcuts::set_handler(ShortcutHandler handler) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_handler = std::move(handler);
}

void FakeGlobalShortcuts::take(const Accelerator& accelerator, std::string error) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Taking a combination twice adds a second entry; the older one's error is reported, as the
    // search runs from the front.
    m_taken.emplace_back(accelerator, std::move(error));
}

void FakeGlobalShortcuts::release(const Accelerator& accelerator) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Removes every entry for the combination, so one release undoes repeated takes.
    std::erase_if(m_taken, [&](const auto& entry) { return entry.first == accelerator; });
}

std::vector<Accelerator> FakeGlobalShortcuts::registered() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_registered;
}

std::vector<Accelerator> FakeGlobalShortcuts::attempts() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_attempts;
}

int FakeGlobalShortcuts::unregister_count() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_unregister_count;
}

bool FakeGlobalShortcuts::press(const Accelerator& accelerator, std::uint32_t time) {
    ShortcutHandler handler;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (std::find(m_registered.begin(), m_registered.end(), accelerator) ==
            m_registered.end()) {
            return false;
        }
        // Copied under the lock and called after it is let go: a handler may call
        // register_shortcut or unregister_all, which lock the same non-recursive mutex and would
        // otherwise deadlock.
        handler = m_handler;
    }
    // Calling an empty std::function throws, so without a handler the press is skipped; the answer
    // is still true because the combination is registered.
    if (handler) {
        handler(ShortcutPress{accelerator, ShortcutKeyState::pressed, time});
        // Uses the same copy, so the release arrives even if the handler unregistered everything
        // during the press.
        handler(ShortcutPress{accelerator, ShortcutKeyState::released, time});
    }
    return true;
}

// ---- FakeClipboard ----

Result<std::string> FakeClipboard::read_text() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // An error hides the text without erasing it.
    if (m_error) return fail(*m_error);
    // Having no text is a success with an empty string, not a failure, so a reader can't tell it
    // from set("").
    return m_text ? utf8_lossy(*m_text) : std::string();
}

void FakeClipboard::set(std::optional<std::string> text) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_text = std::move(text);
    // New content also ends a failure set by fail_with: after fail_with("x") and set("a"), reading
    // gives "a".
    m_error.reset();
}

void FakeClipboard::fail_with(std::string error) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_error = std::move(error);
}

// ---- FakeAutostart ----

Status FakeAutostart::enable() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_calls.push_back("enable");
    // Leaves m_enabled as it was; the call is already in m_calls.
    if (m_error) return fail(*m_error);
    m_enabled = true;
    return {};
}

Status FakeAutostart::disable() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_calls.push_back("disable");
    if (m_error) return fail(*m_error);
    m_enabled = false;
    return {};
}

Result<bool> FakeAutostart::is_enabled() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Ignores m_error and adds nothing to m_calls: the state stays readable while enable and
    // disable fail.
    return m_enabled;
}

void FakeAutostart::fail_with(std::string error) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_error = std::move(error);
}

bool FakeAutostart::enabled() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_enabled;
}

std::vector<std::string> FakeAutostart::calls() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_calls;
}

// ---- FakeFileDialogs ----

FakeFileDialogs::Answer FakeFileDialogs::save_file(const FileDialogRequest& request) {
    return next("save", request);
}

FakeFileDialogs::Answer FakeFileDialogs::open_file(const FileDialogRequest& request) {
    return next("open", request);
}

FakeFileDialogs::Answer FakeFileDialogs::next(std::string kind, const FileDialogRequest& request) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Recorded before an answer is chosen, so asked() includes dialogs that end up cancelled.
    m_asked.push_back(Asked{std::move(kind), request});
    // Cancelling is a success that holds no file, distinct from an error.
    if (m_answers.empty()) return std::optional<ChosenFile>();
    // Save and open share one queue, whatever the kind: with A and B queued, an open followed by a
    // save gets A, then B.
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

void FakeFileDialogs::answer_with(Answer answer) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_answers.push_back(std::move(answer));
}

void FakeFileDialogs::answer_with_path(std::string path) {
    answer_with(std::optional<ChosenFile>(ChosenFile{path, "file://" + path}));
}

std::vector<FakeFileDialogs::Asked> FakeFileDialogs::asked() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_asked;
}

}  // namespace orvane
