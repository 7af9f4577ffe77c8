// The definition shared by the application's small floating windows (quick capture, the
// reminder card): made hidden, fixed in size, frameless and transparent, above every other
// window and without a taskbar button.
#pragma once

#include <string>
#include <string_view>

#include "config/main_window.h"

namespace orvane {

enum class TakesFocus { yes, no };

inline WindowDefinition floating_window_definition(std::string_view label, std::string_view view,
                                                   std::string_view title, LogicalSize size,
                                                   TakesFocus focus) {
    WindowDefinition definition;
    definition.label = std::string(label);
    definition.url = "index.html?view=" + std::string(view);
    definition.title = std::string(title);
    definition.size = size;
    definition.visible = false;
    definition.resizable = false;
    definition.decorations = false;
    definition.transparent = true;
    definition.always_on_top = true;
    definition.focus = focus == TakesFocus::yes;
    definition.skip_taskbar = true;
    return definition;
}

}  // namespace orvane
