// The events the native side sends to every page, and the senders shared by the commands,
// the background threads and the local API.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/event_names.h"
#include "common/events.h"

namespace orvane {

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
