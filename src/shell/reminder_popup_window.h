// The reminder card window (348 × 54): its payload, its place (a corner of the work area, a
// custom place the user dragged it to, or next to the capsule for a preview) and the saving of
// a dragged place.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/guarded.h"
#include "config/main_window.h"
#include "platform/desktop.h"
#include "platform/work_area.h"
#include "records/popup.h"
#include "records/settings.h"
#include "shell/shell_context.h"

namespace orvane {

inline constexpr std::string_view kReminderPopupLabel = "reminder-popup";
inline constexpr LogicalSize kReminderPopupSize{348, 54};

WindowDefinition reminder_popup_window_definition();

// Where a card that is not a preview stands, by `reminderPosition` (a corner, the top centre,
// or the custom place when both coordinates are set), always kept inside the work area.
LogicalPosition reminder_popup_position(const Settings& settings, const WorkArea& area);

// Next to the capsule for a preview, and the dock edge the payload then carries.
struct PreviewPlace {
    LogicalPosition position;
    std::string dock_edge;
};
PreviewPlace reminder_preview_place(const Settings& settings, const WorkArea& area);

// What the card's operations work with; all of it outlives the card.
struct ReminderPopup {
    Desktop& desktop;
    // Sends an event to every window with a record already written as JSON text.
    std::function<void(std::string_view event, std::string payload_json)> emit_record;
    Guarded<std::optional<ReminderPopupPayload>>& shown;
    // DbState once the store is open; null before.
    std::function<DbState()> db;
};

// Creates the window on first use (with its move handler), places it, keeps the payload and
// shows it: a preview click-through and without the focus, any other card as a plain window.
// Sends "reminder-popup-data" twice. Fails only when the window cannot be built
// ("create reminder-popup window: {}"), and then keeps nothing.
Status show_reminder_popup_window(const ReminderPopup& popup, const Settings& settings,
                                  ReminderPopupPayload payload);

// Forgets the payload and hides the window when it exists. Never fails.
void hide_reminder_popup(Desktop& desktop, Guarded<std::optional<ReminderPopupPayload>>& shown);

// Under the caller's DbState lock: turns a dragged place into the custom position ("custom",
// the logical coordinates) when it moved more than 4 px from its expected place or the
// position is custom already, saves and sends "settings-updated". A preview is never saved.
Result<Settings> store_reminder_popup_position(const ReminderPopup& popup, Database& db);

// Moves a visible card to the place the settings give; nothing when it is hidden or missing.
void reposition_reminder_popup(const ReminderPopup& popup, const Settings& settings);

}  // namespace orvane
