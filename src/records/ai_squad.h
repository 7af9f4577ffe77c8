// The AI-squad records: an agent's report of a session (read), the sessions and their listing
// as the application keeps and shows them, and the integration status of coding-agent tools
// (written).
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvane {

struct AiSquadEventInput {
    std::string session_id;
    std::string tool;
    std::optional<std::string> repo;
    std::optional<std::string> stage;
    std::optional<std::string> status;
    std::optional<std::string> prompt;
    std::optional<std::string> error_msg;
    std::optional<std::string> bound_task_id;
    std::optional<std::uint32_t> tool_calls;
    std::optional<std::string> source_app;
    std::optional<std::string> source_bundle_id;
    std::optional<std::string> source_window_title;
    std::optional<std::int64_t> source_pid;
    std::optional<std::string> source_cwd;

    bool operator==(const AiSquadEventInput&) const = default;
};

// Declaration order is the order in which listings sort sessions.
enum class AiSquadStatus { needs_approval, failed, completed, running, idle };

// "needs_approval", "failed", "completed", "running", "idle".
std::string_view ai_squad_status_word(AiSquadStatus status);

// The source window and process of a session (also the source argument of a task's focus state).
struct SourceMetadata {
    std::optional<std::string> source_app;
    std::optional<std::string> source_bundle_id;
    std::optional<std::string> source_window_title;
    std::optional<std::int64_t> source_pid;
    std::optional<std::string> source_cwd;

    bool operator==(const SourceMetadata&) const = default;
};

struct AiSquadSession {
    std::string session_id;
    std::string tool;
    std::string repo;
    std::string stage;
    AiSquadStatus status = AiSquadStatus::idle;
    std::optional<std::string> prompt;
    std::optional<std::string> error_msg;
    std::optional<std::string> bound_task_id;
    std::uint64_t started_at = 0;  // Unix seconds
    std::uint64_t updated_at = 0;  // Unix seconds
    std::uint64_t elapsed_secs = 0;
    bool promoted = false;
    std::uint32_t tool_calls = 0;
    SourceMetadata source;

    bool operator==(const AiSquadSession&) const = default;
};

struct AiSquadList {
    std::vector<AiSquadSession> sessions;
    std::uint64_t filtered_short_chat_count = 0;
    std::uint64_t total_tracked = 0;

    bool operator==(const AiSquadList&) const = default;
};

struct AiIntegrationStatus {
    std::string id;
    std::string tool;
    std::string name;
    std::string config_path;
    std::string integration_mode;
    bool installed = false;
    bool connected = false;

    bool operator==(const AiIntegrationStatus&) const = default;
};

// The result of `get_ai_integration_info` and `regenerate_ai_api_token`.
struct AiIntegrationInfo {
    bool enabled = false;
    bool running = false;
    std::string host;
    std::uint16_t port = 0;
    std::string base_url;
    std::string token;
    std::string binary_path;
    std::string mcp_config_json;
    std::string cli_example;
    std::string curl_example;
    // Why the last start of the local API failed; none after a start that succeeded or a switch
    // to off. Shown while the API does not run.
    std::optional<std::string> start_error;

    bool operator==(const AiIntegrationInfo&) const = default;
};

// ---- Reading a report ----

std::optional<std::size_t> ai_squad_event_input_field_visitor(std::string_view key);
// The body of POST /api/v1/agents/event; errors carry a position.
Result<AiSquadEventInput> deserialize_ai_squad_event_input(std::string_view text);
// The argument `event` of `upsert_ai_squad_event`: object or array form, else
// "invalid type: {}, expected struct AiSquadEventInput".
Result<AiSquadEventInput> ai_squad_event_input_from_value(const nlohmann::json& value);
Result<AiSquadEventInput> ai_squad_event_input_visit_map_value(const nlohmann::json& object);
Result<AiSquadEventInput> ai_squad_event_input_visit_seq(const nlohmann::json& array);

// ---- Writing ----

void serialize_ai_squad_status_json(AiSquadStatus status, std::string& out);
nlohmann::json ai_squad_status_to_value(AiSquadStatus status);
void serialize_task_source_json(const SourceMetadata& source, std::string& out);
nlohmann::json serialize_task_source_value(const SourceMetadata& source);
void serialize_ai_squad_session_json(const AiSquadSession& session, std::string& out);
nlohmann::json serialize_ai_squad_session_value(const AiSquadSession& session);
nlohmann::json serialize_ai_squad_session_list_value(const std::vector<AiSquadSession>& sessions);
std::string ai_squad_session_to_json(const AiSquadSession& session);
std::string ai_squad_list_to_json(const AiSquadList& list);
nlohmann::json serialize_ai_squad_list_value(const AiSquadList& list);
void serialize_integration_status_json(const AiIntegrationStatus& status, std::string& out);
// The result of `detect_local_ai_tools`: a compact array of statuses in the given order.
std::string integration_status_list_to_json(const std::vector<AiIntegrationStatus>& statuses);
void serialize_ai_integration_info_json(const AiIntegrationInfo& info, std::string& out);
std::string ai_integration_info_to_json(const AiIntegrationInfo& info);
// Its keys in their declared order, for the pages' contract.
std::vector<std::string_view> ai_integration_info_keys();

}  // namespace orvane
