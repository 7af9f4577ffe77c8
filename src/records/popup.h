// The payloads of the reminder popup and the capsule preview windows, and the popup's action.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/result.h"

namespace orvane {

struct ReminderPopupPayload {
    std::string kind;  // "periodic" or "task"
    std::string id;
    std::string title;
    std::string subtitle;
    std::optional<std::string> task_id;
    bool is_preview = false;
    std::optional<std::string> dock_edge;  // set by the native side before it keeps or sends

    bool operator==(const ReminderPopupPayload&) const = default;
};

struct CapsulePreviewPayload {
    std::string kind;  // "size" or "edge_peek"
    std::string capsule_size;
    std::string dock_edge;  // replaced by the native side before it keeps or sends
    double opacity = 1.0;
    std::optional<std::string> locale;
    std::uint64_t run_id = 0;

    bool operator==(const CapsulePreviewPayload&) const = default;
};

struct ReminderPopupAction {
    std::string action;
    std::string kind;
    std::string id;
    std::optional<std::string> task_id;
    bool is_preview = false;

    bool operator==(const ReminderPopupAction&) const = default;
};

// The argument `payload`: object or array form, else
// "invalid type: {}, expected struct ReminderPopupPayload" (CapsulePreviewPayload alike).
Result<ReminderPopupPayload> reminder_popup_payload_from_value(const nlohmann::json& value);
Result<ReminderPopupPayload> reminder_popup_payload_visit_map_value(const nlohmann::json& object);
Result<ReminderPopupPayload> reminder_popup_payload_visit_seq(const nlohmann::json& array);
Result<CapsulePreviewPayload> capsule_preview_payload_from_value(const nlohmann::json& value);
Result<CapsulePreviewPayload> capsule_preview_payload_visit_map_value(const nlohmann::json& object);
Result<CapsulePreviewPayload> capsule_preview_payload_visit_seq(const nlohmann::json& array);

// Compact forms appended to `out`.
void serialize_reminder_popup_payload(const ReminderPopupPayload& payload, std::string& out);
void serialize_capsule_preview_payload(const CapsulePreviewPayload& payload, std::string& out);
void serialize_reminder_popup_action(const ReminderPopupAction& action, std::string& out);
std::string reminder_popup_payload_to_json(const ReminderPopupPayload& payload);
std::string capsule_preview_payload_to_json(const CapsulePreviewPayload& payload);
std::string reminder_popup_action_to_json(const ReminderPopupAction& action);

}  // namespace orvane
