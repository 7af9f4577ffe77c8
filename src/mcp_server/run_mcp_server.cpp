// MCP server entry; the server itself is not part of this build yet.
#include "mcp_server/run_mcp_server.h"

#include <cstdio>

namespace orvane {

int run_mcp_server() {
    std::fputs("The Orvane MCP server is not available in this build yet.\n", stderr);
    return 1;
}

}  // namespace orvane
