// `orvane mcp`: the MCP server on this process's standard input and output.
#include "mcp_server/run_mcp_server.h"

#include <malloc.h>
#include <unistd.h>

#include "api_client/api_client.h"
#include "mcp_server/mcp_server.h"

namespace orvane {

int run_mcp_server() {
    // Every call builds buffers of the answer's size (a task list is hundreds of KB) and frees
    // them before the next: let the allocator keep that memory instead of mapping and unmapping
    // it, with a page fault per page, at every call.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    std::filesystem::path data_dir;
    if (auto resolved = resolve_data_dir(process_env())) {
        data_dir = *resolved;
    } else {
        // Without a data directory every tool call reports that the application is not
        // running; the working directory is never searched for a discovery file.
        const std::string line = "[orvane-mcp] warning resolving data dir: [" +
                                 resolved.error().code + "] " + resolved.error().message + "\n";
        [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    }
    return serve_mcp(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, data_dir);
}

}  // namespace orvane
