// Running the command-line client in tests: a fixed environment, a fake local API and the
// request that reached it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "api_client/tests/fake_api_server.h"
#include "cli/run_cli.h"
#include "support/env.h"
#include "support/temp_dir.h"

namespace orvane::testing {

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
