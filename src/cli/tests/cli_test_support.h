// Running the command-line client in tests: a fixed environment, a fake local API and the
// request that reached it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "cli/tests/fake_api_server.h"
#include "support/env.h"
#include "support/temp_dir.h"

namespace orvane::testing {

// The method and target of a raw request, and its body.
struct SeenRequest {
    std::string line;  // "POST /api/v1/tasks"
    std::string body;
};

inline SeenRequest parse_request(const std::string& raw) {
    SeenRequest seen;
    const std::size_t line_end = raw.find("\r\n");
    const std::string line = raw.substr(0, line_end);
    seen.line = line.substr(0, line.rfind(" HTTP/1.1"));
    const std::size_t head_end = raw.find("\r\n\r\n");
    if (head_end != std::string::npos) seen.body = raw.substr(head_end + 4);
    return seen;
}

class CliHarness {
public:
    CliHarness() {
        server.write_discovery(dir.path());
        variables["ORVANE_DATA_DIR"] = dir.path().string();
    }
    CliOutcome run(const std::vector<std::string>& args) {
        CliEnvironment environment;
        environment.env = env_of(variables);
        environment.current_dir = [this]() { return current_dir; };
        environment.read_stdin = [this]() -> Result<std::string> {
            if (stdin_error) return fail(*stdin_error);
            return stdin_text;
        };
        return run_cli_in(args, environment);
    }
    // The requests the fake API received, in order.
    std::vector<SeenRequest> seen() const {
        std::vector<SeenRequest> all;
        for (const std::string& raw : server.requests()) all.push_back(parse_request(raw));
        return all;
    }

    TempDir dir;
    FakeApiServer server;
    std::map<std::string, std::string> variables;
    std::optional<std::string> current_dir;
    std::string stdin_text;
    std::optional<std::string> stdin_error;
};

}  // namespace orvane::testing
