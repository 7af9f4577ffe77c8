// The MCP server's loop: JSON-RPC 2.0, one JSON text per line on its input and output.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/byte_buffer.h"

namespace orvane {

// {"error":{"code":...,"message":...},"id":...,"jsonrpc":"2.0"}, compact.
std::string jsonrpc_error(nlohmann::json id, int code, const std::string& message);

// The reply text (without line feed) to one line of input, or none for lines that get none.
std::optional<std::string> handle_mcp_line(std::string_view line,
                                           const std::filesystem::path& data_dir);
// The same reply appended to `reply`; false for lines that get none.
bool append_mcp_reply(ByteBuffer& reply, std::string_view line,
                      const std::filesystem::path& data_dir);

// Serves the descriptors until the end of input (0) or an input or output failure (1).
// Diagnostics go to `err_fd`.
int serve_mcp(int in_fd, int out_fd, int err_fd, const std::filesystem::path& data_dir);

}  // namespace orvane
