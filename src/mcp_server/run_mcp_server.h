// The MCP server over standard input and output.
#pragma once

namespace orvane {

int run_mcp_server();

}  // namespace orvane
