// The pages' content security policy.
#pragma once

#include <string>
#include <vector>

namespace orvane {

// The policy as configured: six directives joined by "; ", no trailing semicolon.
std::string content_security_policy();

// The header value sent with an HTML page: the policy with the page's hash sources
// added to script-src.
std::string content_security_policy_header(const std::vector<std::string>& script_hashes);

}  // namespace orvane
