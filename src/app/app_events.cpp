// Senders of the events shared by several callers.
#include "app/app_events.h"

#include <utility>

#include "app/app_context.h"
#include "records/settings.h"

namespace orvane {

// Turns application changes into named events, by a direct call or through callables that other
// code keeps. Payloads whose key order matters travel as finished text through `emit_text`, since
// a plain `nlohmann::json` object sorts its keys; the others go through `emit`. Each callable owns
// a share of its sink and dereferences it without a test, so the pointer passed in must not be
// null.
void emit_settings_updated(DesktopEvents& events, const Settings& saved) {
    events.emit_text(event_name::settings_updated, settings_to_json(saved));
}

std::function<void(std::string)> make_ai_squad_updated_sender(
    std::shared_ptr<DesktopEvents> events) {
    return [events = std::move(events)](std::string payload_json) {
        events->emit_text(event_name::ai_squad_updated, std::move(payload_json));
    };
}

std::function<void()> make_api_change_callback(std::shared_ptr<EventSink> sink) {
    // The callable can run many times, because it only reads the captured pointer and never moves
    // it out.
    return [sink = std::move(sink)] { emit_tasks_updated(*sink); };
}

std::function<void(nlohmann::json)> make_focus_attention_pulse_emitter(
    std::shared_ptr<EventSink> sink) {
    return [sink = std::move(sink)](nlohmann::json payload) {
        sink->emit(event_name::focus_attention_pulse, payload);
    };
}

std::function<void(nlohmann::json)> make_ai_activity_emitter(std::shared_ptr<EventSink> sink) {
    return [sink = std::move(sink)](nlohmann::json payload) {
        sink->emit(event_name::ai_activity, payload);
    };
}

}  // namespace orvane
