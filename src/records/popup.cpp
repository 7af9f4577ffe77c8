// The JSON forms of the popup payloads and the popup action.
#include "records/popup.h"

#include "records/record_fields.h"

namespace orvane {

// Binds the popup records to the table-driven JSON codecs. Reads go through read_json_value and
// writes through Codec::write_compact or to_compact_json, while keys, their order and the handling
// of absent ones come from the RecordSpec tables. The three readers of a payload run the same
// call, so each takes the object and the array form alike and fails with a text that carries no
// position.
Result<ReminderPopupPayload> reminder_popup_payload_from_value(const nlohmann::json& value) {
    return read_json_value<ReminderPopupPayload>(value);
}

Result<ReminderPopupPayload> reminder_popup_payload_visit_map_value(const nlohmann::json& object) {
    return read_json_value<ReminderPopupPayload>(object);
}

Result<ReminderPopupPayload> reminder_popup_payload_visit_seq(const nlohmann::json& array) {
    return read_json_value<ReminderPopupPayload>(array);
}

Result<CapsulePreviewPayload> capsule_preview_payload_from_value(const nlohmann::json& value) {
    return read_json_value<CapsulePreviewPayload>(value);
}

Result<CapsulePreviewPayload> capsule_preview_payload_visit_map_value(
    const nlohmann::json& object) {
    return read_json_value<CapsulePreviewPayload>(object);
}

Result<CapsulePreviewPayload> capsule_preview_payload_visit_seq(const nlohmann::json& array) {
    return read_json_value<CapsulePreviewPayload>(array);
}

// An empty task_id or dock_edge is written as null, not left out, because the writer visits every
// field of the table.
void serialize_reminder_popup_payload(const ReminderPopupPayload& payload, std::string& out) {
    Codec<ReminderPopupPayload>::write_compact(out, payload);
}

void serialize_capsule_preview_payload(const CapsulePreviewPayload& payload, std::string& out) {
    Codec<CapsulePreviewPayload>::write_compact(out, payload);
}

void serialize_reminder_popup_action(const ReminderPopupAction& action, std::string& out) {
    Codec<ReminderPopupAction>::write_compact(out, action);
}

// Returns the same bytes that serialize_reminder_popup_payload appends, in a fresh string.
std::string reminder_popup_payload_to_json(const ReminderPopupPayload& payload) {
    return to_compact_json(payload);
}

std::string capsule_preview_payload_to_json(const CapsulePreviewPayload& payload) {
    return to_compact_json(payload);
}

std::string reminder_popup_action_to_json(const ReminderPopupAction& action) {
    return to_compact_json(action);
}

}  // namespace orvane
