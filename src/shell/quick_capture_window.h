// The quick-capture window (520 × 180, 520 × 280 while the page's time picker is open): made on
// first use, toggled by the shortcut, the tray and its command, placed anew at every opening and
// hidden as soon as it loses the focus.
#pragma once

#include <functional>
#include <string_view>

#include "common/events.h"
#include "common/result.h"
#include "config/main_window.h"
#include "platform/desktop.h"

namespace orvane {

inline constexpr std::string_view kQuickCaptureLabel = "quick-capture";
inline constexpr LogicalSize kQuickCaptureSize{520, 180};
inline constexpr LogicalSize kQuickCaptureExpandedSize{520, 280};

WindowDefinition quick_capture_window_definition();

// Hides the visible window (a second press closes it); else creates it on first use, sizes it
// collapsed, centres it horizontally with its top at a fifth of the work area's height, shows
// and focuses it and sends "quick-capture-opened". Only building the window can fail
// ("create quick-capture window: {}"); other window errors are ignored.
Status toggle_quick_capture_window(Desktop& desktop, EventSink& events);

// Nothing when the window does not exist; never fail.
void hide_quick_capture(Desktop& desktop);
void resize_quick_capture(Desktop& desktop, bool expanded);

}  // namespace orvane
