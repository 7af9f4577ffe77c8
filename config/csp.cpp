// The content security policy text and the header assembled for each HTML page.
#include "config/csp.h"

#include <string_view>

namespace orvane {
namespace {

// Builds the policy text from a fixed table of directives, in table order. Both public functions
// go through assemble: one passes no hashes, the other the page's, so the two texts differ only
// within script-src.
struct Directive {
    std::string_view name;
    std::string_view sources;
};

constexpr Directive kDirectives[] = {
    {"default-src", "'self'"},
    {"connect-src", "'self' ipc: http://ipc.localhost http://127.0.0.1:* http://localhost:*"},
    {"img-src", "'self' asset: http://asset.localhost blob: data:"},
    {"style-src", "'self' 'unsafe-inline'"},
    {"script-src", "'self'"},
    {"font-src", "'self' data:"},
};

std::string assemble(const std::vector<std::string>& script_hashes) {
    std::string out;
    for (const Directive& directive : kDirectives) {
        if (!out.empty()) out += "; ";
        out += directive.name;
        out += ' ';
        out += directive.sources;
        if (directive.name == "script-src") {
            // Hashes are added as given, so each must already carry its single quotes: 'sha256-x'
            // yields "script-src 'self' 'sha256-x'".
            for (const std::string& hash : script_hashes) out += ' ' + hash;
        }
    }
    return out;
}

}  // namespace

std::string content_security_policy() { return assemble({}); }

std::string content_security_policy_header(const std::vector<std::string>& script_hashes) {
    return assemble(script_hashes);
}

}  // namespace orvane
