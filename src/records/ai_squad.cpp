// The JSON forms of the AI-squad records.
#include "records/ai_squad.h"

#include "records/record_fields.h"

namespace orvane {

// Gives the AI-squad records their JSON forms by handing each call to the shared record templates,
// which do the actual reading and layout. A report is read from text or from an already parsed
// value and comes back as a Result, since it may be malformed. Writing goes into a string the
// caller passes, into a new string, or into a JSON value that can be placed in a larger one. No
// state is kept between calls; only the status words are spelled out here.
std::string_view ai_squad_status_word(AiSquadStatus status) {
    switch (status) {
        case AiSquadStatus::needs_approval:
            return "needs_approval";
        case AiSquadStatus::failed:
            return "failed";
        case AiSquadStatus::completed:
            return "completed";
        case AiSquadStatus::running:
            return "running";
        case AiSquadStatus::idle:
            return "idle";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new status lacks its word.
    return "idle";
}

std::optional<std::size_t> ai_squad_event_input_field_visitor(std::string_view key) {
    return record_field_index<AiSquadEventInput>(key);
}

Result<AiSquadEventInput> deserialize_ai_squad_event_input(std::string_view text) {
    return read_json_document<AiSquadEventInput>(text);
}

Result<AiSquadEventInput> ai_squad_event_input_from_value(const nlohmann::json& value) {
    return read_json_value<AiSquadEventInput>(value);
}

// Makes the same call as the reader for any value, and so does the array reader below; neither
// checks the form itself, and a change to the shared read reaches all three.
Result<AiSquadEventInput> ai_squad_event_input_visit_map_value(const nlohmann::json& object) {
    return read_json_value<AiSquadEventInput>(object);
}

Result<AiSquadEventInput> ai_squad_event_input_visit_seq(const nlohmann::json& array) {
    return read_json_value<AiSquadEventInput>(array);
}

void serialize_ai_squad_status_json(AiSquadStatus status, std::string& out) {
    Codec<AiSquadStatus>::write_compact(out, status);
}

nlohmann::json ai_squad_status_to_value(AiSquadStatus status) {
    return Codec<AiSquadStatus>::to_value(status);
}

void serialize_task_source_json(const SourceMetadata& source, std::string& out) {
    Codec<SourceMetadata>::write_compact(out, source);
}

nlohmann::json serialize_task_source_value(const SourceMetadata& source) {
    return Codec<SourceMetadata>::to_value(source);
}

void serialize_ai_squad_session_json(const AiSquadSession& session, std::string& out) {
    Codec<AiSquadSession>::write_compact(out, session);
}

nlohmann::json serialize_ai_squad_session_value(const AiSquadSession& session) {
    return Codec<AiSquadSession>::to_value(session);
}

// The whole vector goes to one codec; no sorting or filtering happens here, so the caller must
// have done it.
nlohmann::json serialize_ai_squad_session_list_value(const std::vector<AiSquadSession>& sessions) {
    return Codec<std::vector<AiSquadSession>>::to_value(sessions);
}

std::string ai_squad_session_to_json(const AiSquadSession& session) {
    return to_compact_json(session);
}

std::string ai_squad_list_to_json(const AiSquadList& list) { return to_compact_json(list); }

nlohmann::json serialize_ai_squad_list_value(const AiSquadList& list) {
    return Codec<AiSquadList>::to_value(list);
}

void serialize_integration_status_json(const AiIntegrationStatus& status, std::string& out) {
    Codec<AiIntegrationStatus>::write_compact(out, status);
}

std::string integration_status_list_to_json(const std::vector<AiIntegrationStatus>& statuses) {
    return to_compact_json(statuses);
}

void serialize_ai_integration_info_json(const AiIntegrationInfo& info, std::string& out) {
    Codec<AiIntegrationInfo>::write_compact(out, info);
}

std::string ai_integration_info_to_json(const AiIntegrationInfo& info) {
    return to_compact_json(info);
}

// The keys come from the record type alone, so there is no second list here to keep in step with
// it.
std::vector<std::string_view> ai_integration_info_keys() {
    return record_keys<AiIntegrationInfo>();
}

}  // namespace orvane
