// Window definitions as data: the record every window is created from, and the main window's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Logical pixels: physical pixels divided by the monitor's scale factor.
struct LogicalSize {
    double width = 0;
    double height = 0;
    bool operator==(const LogicalSize&) const = default;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPosition&) const = default;
};

// Every field carries the shell's default; a definition names what differs.
struct WindowDefinition {
    std::string label;
    // A path into the packed pages, optionally with a query ("index.html?view=quick-capture");
    // never an external address.
    std::string url = "index.html";
    std::string title;

    LogicalSize size{800, 600};
    std::optional<LogicalSize> min_size;
    std::optional<LogicalSize> max_size;
    // None: the shell chooses the first position (centred on the primary monitor's work area
    // when `center`, else wherever the window system puts it).
    std::optional<LogicalPosition> position;
    bool center = false;

    bool visible = true;
    bool transparent = false;
    bool decorations = true;
    bool always_on_top = false;
    bool resizable = true;
    bool closable = true;
    bool focus = true;      // take the keyboard focus when first shown
    bool focusable = true;  // may ever take the keyboard focus
    bool skip_taskbar = false;

    // Web view.
    bool devtools = false;

    bool operator==(const WindowDefinition&) const = default;
};

inline constexpr std::string_view kMainWindowLabel = "main";

// The one window of the configuration: a frameless, transparent, always-on-top card, created
// hidden (the set-up step shows it when it applies the saved window mode).
const WindowDefinition& main_window_definition();

}  // namespace orvane
