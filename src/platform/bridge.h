// The command bridge between pages and the native side: the wire form of a call and its answer,
// and the dispatch that checks built-in operations against the windows' grant.
//
// Wire form (the page side is web/src/shell/bridge.ts): the page posts one string,
//   {"cmd": "<name>", "args": {<camelCase arguments>}}
// to the script-message handler "orvane" and awaits one string back,
//   {"ok": true, "value": <result>}   or   {"ok": false, "error": <error text>}.
// Events arrive through window.__ORVANE__.dispatch(name, payloadJsonText).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"
#include "config/capabilities.h"
#include "platform/commands.h"

namespace orvane {

class Desktop;
class BuiltinOperations;

inline constexpr std::string_view kBridgeHandlerName = "orvane";

// The scheme and host every page is served from; calls count as local only from here.
inline constexpr std::string_view kPageScheme = "orvane";
inline constexpr std::string_view kPageOrigin = "orvane://localhost";

// "orvane://localhost/" followed by a definition's path (leading "/" dropped).
std::string page_url(std::string_view path);
// Whether a URL belongs to the packed pages: the exact origin, then "/", "?", "#" or the end.
bool is_page_url(std::string_view url);

// Reads a posted message; the error text is the page's answer.
Result<CommandCall> parse_bridge_message(std::string_view window_label, std::string_view message);

// The reply string for the page.
std::string encode_bridge_reply(const Result<CommandValue>& answer);

class Bridge {
  public:
    Bridge(Desktop& desktop, const CommandRegistry& commands);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // One call from a page, on the main thread. Built-in operations ("plugin:...") run only as
    // the grant allows them for the caller's window and origin; application commands are open
    // to every window of a local page. Exactly one answer goes to `reply`.
    void handle(CommandCall call, PageOrigin origin, Reply reply) const;

  private:
    const CommandRegistry& m_commands;
    std::unique_ptr<BuiltinOperations> m_builtins;
};

}  // namespace orvane
