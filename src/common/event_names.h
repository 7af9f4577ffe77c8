// Every event name the native side sends to the pages, in one list: the commands, the shell,
// the window features, the background threads and the local API send these exact texts, and
// the pages listen for them.
#pragma once

#include <string_view>

#include "common/events.h"

namespace orvane {

namespace event_name {
inline constexpr std::string_view tasks_updated = "tasks-updated";
inline constexpr std::string_view settings_updated = "settings-updated";
inline constexpr std::string_view window_mode_changed = "window-mode-changed";
inline constexpr std::string_view click_through_changed = "click-through-changed";
inline constexpr std::string_view presentation_dnd_changed = "presentation-dnd-changed";
inline constexpr std::string_view capsule_dock_changed = "capsule-dock-changed";
inline constexpr std::string_view capsule_collapsed_changed = "capsule-collapsed-changed";
inline constexpr std::string_view capsule_preview_data = "capsule-preview-data";
inline constexpr std::string_view reminder_popup_data = "reminder-popup-data";
inline constexpr std::string_view reminder_popup_action = "reminder-popup-action";
inline constexpr std::string_view quick_capture_opened = "quick-capture-opened";
inline constexpr std::string_view ai_activity = "ai-activity";
inline constexpr std::string_view ai_squad_updated = "ai-squad-updated";
inline constexpr std::string_view focus_attention_pulse = "focus-attention-pulse";
// The away watcher's view of the user: true when the user left the machine, false when back.
inline constexpr std::string_view user_away_changed = "user-away-changed";
}  // namespace event_name

inline constexpr std::string_view kAllEventNames[] = {
    event_name::tasks_updated,
    event_name::settings_updated,
    event_name::window_mode_changed,
    event_name::click_through_changed,
    event_name::presentation_dnd_changed,
    event_name::capsule_dock_changed,
    event_name::capsule_collapsed_changed,
    event_name::capsule_preview_data,
    event_name::reminder_popup_data,
    event_name::reminder_popup_action,
    event_name::quick_capture_opened,
    event_name::ai_activity,
    event_name::ai_squad_updated,
    event_name::focus_attention_pulse,
    event_name::user_away_changed,
};

// "tasks-updated" with the payload null; a failed send is dropped by the sink.
inline void emit_tasks_updated(EventSink& sink) { sink.emit(event_name::tasks_updated, nullptr); }

}  // namespace orvane
