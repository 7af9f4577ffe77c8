// The events the native side sends to every page, and the senders shared by the commands,
// the background threads and the local API.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/events.h"

namespace orvane {

// Every event name the native side sends; the pages listen for these exact texts.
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
};

// "tasks-updated" with the payload null; a failed send is dropped by the sink.
void emit_tasks_updated(EventSink& sink);

class DesktopEvents;
struct Settings;
// "settings-updated" with the record as saved, in its declared key order.
void emit_settings_updated(DesktopEvents& events, const Settings& saved);
// Sends "ai-squad-updated" with a payload already written as JSON text.
std::function<void(std::string)> make_ai_squad_updated_sender(
    std::shared_ptr<DesktopEvents> events);

// The three senders handed to the local API, each holding its own share of the sink so they
// stay valid for as long as the API keeps them.
std::function<void()> make_api_change_callback(std::shared_ptr<EventSink> sink);
std::function<void(nlohmann::json)> make_focus_attention_pulse_emitter(
    std::shared_ptr<EventSink> sink);
std::function<void(nlohmann::json)> make_ai_activity_emitter(std::shared_ptr<EventSink> sink);

}  // namespace orvane
