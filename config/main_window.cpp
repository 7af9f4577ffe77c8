// The main window's definition: the first shape and flags of the planner's card.
#include "config/main_window.h"

namespace orvane {

const WindowDefinition& main_window_definition() {
    static const WindowDefinition definition = [] {
        WindowDefinition d;
        d.label = std::string(kMainWindowLabel);
        d.url = "index.html";
        d.title = "青屿待办 Velloran";
        d.size = {460, 680};
        d.min_size = LogicalSize{440, 540};
        d.max_size = LogicalSize{720, 960};
        d.center = false;
        // The four flags in which the card differs from an ordinary window.
        d.transparent = true;
        d.visible = false;
        d.decorations = false;
        d.always_on_top = true;
        return d;
    }();
    return definition;
}

}  // namespace orvane
