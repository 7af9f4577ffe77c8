// Sending named events with JSON payloads to every window of the application.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace orvane {

// Implemented by the desktop layer (every window) and by test recorders. Sends may come from
// any thread; they never block the sender, and a failed send is dropped.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
};

}  // namespace orvane
