// Quick capture and the reminder card as the tray, the shortcuts and do-not-disturb reach them.
#include "shell/main_window_features.h"
#include "shell/quick_capture_window.h"
#include "shell/reminder_popup_window.h"

namespace orvane {

void MainWindowFeatures::hide_reminder_popup() {
    orvane::hide_reminder_popup(m_desktop, m_state.reminder_popup);
}

void MainWindowFeatures::hide_quick_capture() { orvane::hide_quick_capture(m_desktop); }

Status MainWindowFeatures::toggle_quick_capture_window() {
    return orvane::toggle_quick_capture_window(m_desktop, m_desktop);
}

}  // namespace orvane
