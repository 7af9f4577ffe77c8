// Desktop services behind the shell's built-in operations: notifications and message boxes.
#pragma once

#include <functional>
#include <string>

#include "common/result.h"

namespace orvane {

struct Notification {
    std::string title;
    std::string body;
};

// System notifications. Texts are shown as plain text, never as markup.
class Notifications {
  public:
    virtual ~Notifications() = default;
    // Any thread; never waits for the notification server. `done` (optional) learns how the
    // delivery went, on whichever thread it ended.
    virtual void show(const Notification& notification, std::function<void(Status)> done = {}) = 0;
};

enum class MessageKind { Info, Warning, Error };

// Button sets of a message box, and the answer texts they give.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

struct MessageBox {
    std::string title;
    std::string message;
    MessageKind kind = MessageKind::Info;
    MessageButtons buttons = MessageButtons::Ok;
    // The window the box belongs to (modal to it when it exists).
    std::string parent_label;
};

// Message boxes. The answer is the pressed button: "Ok", "Cancel", "Yes" or "No"; closing the
// box counts as "Cancel" ("No" for YesNo, "Ok" for a box with the one button). Called on the main
// thread; answers later, on the main thread, without blocking the main loop meanwhile.
class MessageDialogs {
  public:
    virtual ~MessageDialogs() = default;
    virtual void ask(const MessageBox& box, std::function<void(Result<std::string>)> answer) = 0;
};

}  // namespace orvane
