// In-memory desktop services for tests: shortcuts that can be taken or pressed, a clipboard,
// start at login and file dialogs answered by the test.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_services.h"
#include "platform/global_shortcuts.h"

namespace orvane {

class FakeGlobalShortcuts final : public GlobalShortcuts {
  public:
    explicit FakeGlobalShortcuts(ShortcutHandler handler = {}) : m_handler(std::move(handler)) {}

    Status register_shortcut(const Accelerator& accelerator) override;
    void unregister_all() override;

    // ---- test controls ----
    void set_handler(ShortcutHandler handler);
    // Another application holds this combination: registering it fails with `error`.
    void take(const Accelerator& accelerator, std::string error = "taken by another client");
    void release(const Accelerator& accelerator);
    std::vector<Accelerator> registered() const;
    // Every register call in order, successful or not.
    std::vector<Accelerator> attempts() const;
    int unregister_count() const;
    // A press (and release) of the combination, as the window system would deliver it; false
    // (nothing delivered) when it is not registered.
    bool press(const Accelerator& accelerator, std::uint32_t time = 0);

  private:
    mutable std::mutex m_mutex;
    ShortcutHandler m_handler;
    std::vector<Accelerator> m_registered;
    std::vector<Accelerator> m_attempts;
    std::vector<std::pair<Accelerator, std::string>> m_taken;
    int m_unregister_count = 0;
};

class FakeClipboard final : public Clipboard {
  public:
    Result<std::string> read_text() override;
    // None: the clipboard holds nothing, or no text.
    void set(std::optional<std::string> text);
    void fail_with(std::string error);

  private:
    std::mutex m_mutex;
    std::optional<std::string> m_text;
    std::optional<std::string> m_error;
};

class FakeAutostart final : public Autostart {
  public:
    Status enable() override;
    Status disable() override;
    Result<bool> is_enabled() override;

    // ---- test controls ----
    // Every later enable and disable fails with `error`.
    void fail_with(std::string error);
    bool enabled() const;
    // "enable" / "disable" in the order they were asked.
    std::vector<std::string> calls() const;

  private:
    mutable std::mutex m_mutex;
    bool m_enabled = false;
    std::optional<std::string> m_error;
    std::vector<std::string> m_calls;
};

class FakeFileDialogs final : public FileDialogs {
  public:
    using Answer = Result<std::optional<ChosenFile>>;

    Answer save_file(const FileDialogRequest& request) override;
    Answer open_file(const FileDialogRequest& request) override;

    // ---- test controls ----
    // The next dialog's answer; with none queued, dialogs are cancelled.
    void answer_with(Answer answer);
    void answer_with_path(std::string path);
    struct Asked {
        std::string kind;  // "save" or "open"
        FileDialogRequest request;
    };
    std::vector<Asked> asked() const;

  private:
    Answer next(std::string kind, const FileDialogRequest& request);
    mutable std::mutex m_mutex;
    std::deque<Answer> m_answers;
    std::vector<Asked> m_asked;
};

}  // namespace orvane
