// Bringing another application's window to the front: the window a task was created from.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace orvane {

// What is known of the window: its process, a part of its title, the application's name. Texts
// are matched as given, in any letter case; empty ones match nothing.
struct WindowTarget {
    std::optional<std::int64_t> pid;  // only a positive one is looked up
    std::string title;
    std::string app;
    bool operator==(const WindowTarget&) const = default;
};

// The answer when no window matches, or when the window manager would not switch to it.
inline constexpr const char* kSourceWindowGone = "Source window no longer available";

class WindowActivation {
  public:
    virtual ~WindowActivation() = default;
    // Finds the window (by process, then by title, then by application name), restores it when
    // it is minimised, activates it and waits briefly for the switch to show. Blocks: call it
    // off the main loop. Fails with kSourceWindowGone, or "window switch failed: {}" when the
    // window system cannot be reached.
    virtual Status activate(const WindowTarget& target) = 0;
};

// For tests: records every target and answers with the set result.
class FakeWindowActivation : public WindowActivation {
  public:
    Status activate(const WindowTarget& target) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_targets.push_back(target);
        return m_answer;
    }
    void set_answer(Status answer) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_answer = std::move(answer);
    }
    std::vector<WindowTarget> targets() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_targets;
    }

  private:
    mutable std::mutex m_mutex;
    Status m_answer;
    std::vector<WindowTarget> m_targets;
};

}  // namespace orvane
