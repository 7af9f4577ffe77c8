// The routes of the local API under /api/v1/: matching, query parameters, request bodies and the
// store or AI-squad work each one does. Sends no event; the exchange does that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ai_service/ai_squad_store.h"
#include "api_server/api_response.h"
#include "api_server/http_exchange.h"
#include "state/db_state.h"

namespace orvane {

// Split at "&" (empty pieces skipped), each piece at its first "=", both sides decoded with "+"
// as a space; the last of a key wins.
std::unordered_map<std::string, std::string> parse_query(std::string_view query);

// Every trailing "/" removed.
std::string_view normalise_path(std::string_view path);

// Answers one authenticated request. Takes the DbState lock or the AI-squad lock, never both.
ApiResponse route_request(const ApiRequest& request, DbGuard& db, AiSquadStore& squad,
                          std::uint16_t port);

// Both notify routes; the path id, when the route has one, wins over the body's `taskId`.
ApiResponse handle_focus_notify(DbGuard& db, const std::optional<std::string>& path_task_id,
                                std::string_view body);

// GET /api/v1/summary: the day's counts, estimates against the capacity, overdue tasks.
ApiResponse handle_summary(DbGuard& db, const std::optional<std::string>& date);

}  // namespace orvane
