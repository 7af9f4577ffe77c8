// One MCP tool call: local checks of what the request needs, one request to the local API,
// and the tool result that wraps its answer or any failure.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <tl/expected.hpp>

#include "api_client/api_client.h"
#include "common/byte_buffer.h"

namespace orvane {

// {"content":[{"text":"[CODE] message","type":"text"}],"isError":true}
nlohmann::json tool_error_result(const std::string& code, const std::string& message);
// The data as indented JSON with "isError" false, or the ClientError as an error result.
nlohmann::json tool_result_from_api(const ClientResult<nlohmann::json>& result);
// The member trimmed when it is a text that is not blank; else the INVALID_PARAMS result.
tl::expected<std::string, nlohmann::json> required_string_param(const nlohmann::json& arguments,
                                                                const std::string& key);

// Always a tool result; failures carry "isError": true.
nlohmann::json call_tool(const std::string& name, const nlohmann::json& arguments,
                         const std::filesystem::path& data_dir);
// The same tool result as compact JSON text, appended to `out` (so that a caller can lay the
// reply around it without a copy). A success's data that arrived in the compact layout is
// checked and re-laid into the result's text in one pass straight from the answer, without
// building a value.
void append_tool_call_compact(ByteBuffer& out, const std::string& name,
                              const nlohmann::json& arguments,
                              const std::filesystem::path& data_dir);

}  // namespace orvane
