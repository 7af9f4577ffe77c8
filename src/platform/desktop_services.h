// Desktop services of the application's own commands: the clipboard, start at login and the
// file dialogs. One implementation per backend (GTK / XDG, in-memory fakes for tests).
#pragma once

#include <optional>
#include <string>

#include "common/result.h"

namespace orvane {

// The desktop clipboard, read as text. Any thread; off the main thread it waits for the main
// loop, which owns the clipboard.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // The clipboard's text as valid UTF-8 (each ill-formed sequence replaced by U+FFFD), not
    // trimmed; "" when the clipboard is empty or holds no text (an image, say).
    virtual Result<std::string> read_text() = 0;
};

// Starting the desktop application when the user logs in. Any thread.
class Autostart {
  public:
    virtual ~Autostart() = default;
    virtual Status enable() = 0;
    // Succeeds when start at login was not on.
    virtual Status disable() = 0;
    virtual Result<bool> is_enabled() = 0;
};

// One save or open dialog: a single named filter, the suggested file name (save only) and the
// window it belongs to (none when that window does not exist).
struct FileDialogRequest {
    std::string title;
    std::string filter_name;  // "JSON"
    std::string extension;    // "json", without the dot
    std::string default_name;
    std::string parent_label;
};

// What the user chose. Locations that are not files on this machine have no path.
struct ChosenFile {
    std::optional<std::string> path;
    std::string uri;
};

// Native file dialogs. Called off the main thread, they wait until the user answers; none when
// the user cancels. On the main thread they fail at once: the wait would stop the very loop the
// dialog needs.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    virtual Result<std::optional<ChosenFile>> save_file(const FileDialogRequest& request) = 0;
    virtual Result<std::optional<ChosenFile>> open_file(const FileDialogRequest& request) = 0;
};

}  // namespace orvane
