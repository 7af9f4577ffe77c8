// Bringing another application's window forward on an EWMH window manager, in process: the
// managed windows of _NET_CLIENT_LIST, matched by _NET_WM_PID, title and WM_CLASS, activated
// with a _NET_ACTIVE_WINDOW request and confirmed by reading _NET_ACTIVE_WINDOW back.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_activation.h"

namespace orvane {

// One managed window as the lookup sees it.
struct ClientWindow {
    std::uint32_t id = 0;
    std::optional<std::int64_t> pid;
    std::string title;         // _NET_WM_NAME, else WM_NAME
    std::string class_name;    // WM_CLASS instance
    std::string class_class;   // WM_CLASS class
    std::string process_name;  // of its process, where the system tells
};

// The window to switch to, in the order of `clients` (the window manager's order): the first of
// the process, else the first whose title contains the title text, else the first whose class,
// process name or title contains the application's name; letter case never counts.
std::optional<std::uint32_t> choose_source_window(const std::vector<ClientWindow>& clients,
                                                  const WindowTarget& target);

// Case-insensitive containment over Unicode text (invalid UTF-8 is mended first); an empty
// needle is never contained.
bool contains_ignoring_case(const std::string& haystack, const std::string& needle);

class X11WindowActivation final : public WindowActivation {
  public:
    // How long the window manager has to report the switch.
    explicit X11WindowActivation(
        std::chrono::milliseconds confirm_within = std::chrono::milliseconds(1000))
        : m_confirm_within(confirm_within) {}
    // Opens a connection of its own to the display, so it may run on any thread.
    Status activate(const WindowTarget& target) override;

  private:
    std::chrono::milliseconds m_confirm_within;
};

}  // namespace orvane
