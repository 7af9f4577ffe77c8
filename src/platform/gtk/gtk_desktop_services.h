// The GTK clipboard and file chooser behind the desktop-service interfaces.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/desktop_services.h"
#include "platform/gtk/main_queue.h"

typedef struct _GtkWindow GtkWindow;

namespace orvane {

class GtkClipboardReader final : public Clipboard {
  public:
    // `timeout` bounds the wait for the clipboard's owner to answer.
    explicit GtkClipboardReader(std::shared_ptr<MainQueue> queue,
                                std::chrono::milliseconds timeout = std::chrono::seconds(5));
    Result<std::string> read_text() override;

  private:
    std::shared_ptr<MainQueue> m_queue;
    std::chrono::milliseconds m_timeout;
};

class GtkFileDialogs final : public FileDialogs {
  public:
    // The GTK window of a label, or null; called on the main thread.
    using ParentLookup = std::function<GtkWindow*(std::string_view label)>;
    GtkFileDialogs(std::shared_ptr<MainQueue> queue, ParentLookup parent);

    // A save dialog asks before replacing an existing file.
    Result<std::optional<ChosenFile>> save_file(const FileDialogRequest& request) override;
    Result<std::optional<ChosenFile>> open_file(const FileDialogRequest& request) override;

  private:
    enum class Kind { save, open };
    Result<std::optional<ChosenFile>> ask(Kind kind, const FileDialogRequest& request);

    std::shared_ptr<MainQueue> m_queue;
    ParentLookup m_parent;
};

}  // namespace orvane
