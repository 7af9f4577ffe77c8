// The fixed catalogue of the MCP server's 13 tools: names, descriptions and argument schemas.
#pragma once

#include <nlohmann/json.hpp>

namespace orvane {

// The list of tool entries in catalogue order; built once.
const nlohmann::json& tool_definitions();

}  // namespace orvane
