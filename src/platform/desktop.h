// The desktop: windows by label, events to every page, the main loop, and the services
// behind the built-in operations. One implementation per backend (GTK, in-memory fake).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/events.h"
#include "common/result.h"
#include "config/main_window.h"
#include "platform/desktop_services.h"
#include "platform/services.h"
#include "platform/window.h"

namespace orvane {

class Desktop : public EventSink {
  public:
    // Creates the window and its web view, which loads `definition.url` from the packed pages.
    // Any thread (off the main thread it waits for the main loop). A label already in use fails
    // with "a window with label `{label}` already exists".
    virtual Result<std::shared_ptr<Window>> create_window(const WindowDefinition& definition) = 0;

    // The open window with this label, or null.
    virtual std::shared_ptr<Window> window(std::string_view label) = 0;
    virtual std::vector<std::string> window_labels() = 0;

    // Sends a named event to every window that exists now; the payload reaches the page's
    // listeners as data. Any thread; never blocks; a failed send is dropped.
    void emit(std::string_view event, const nlohmann::json& payload) override = 0;
    // The same with the payload already written as JSON text (records keep their key order).
    virtual void emit_text(std::string_view event, std::string payload_json) = 0;

    // Runs `task` on the main loop, after the tasks posted before it. Any thread; never blocks.
    virtual void post(std::function<void()> task) = 0;
    // Runs `task` on the main loop once `delay` has passed. Any thread; never blocks.
    virtual void post_delayed(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    virtual bool on_main_thread() const = 0;

    // Ends the main loop; `run` then returns `exit_code`. Any thread.
    virtual void quit(int exit_code) = 0;

    virtual Notifications& notifications() = 0;
    virtual MessageDialogs& dialogs() = 0;
    virtual FileDialogs& file_dialogs() = 0;
    virtual Clipboard& clipboard() = 0;
};

}  // namespace orvane
