// One HTTP/1.1 exchange per connection of the local API: framing by Content-Length, the size
// limits, the bearer token, the hand-off to the router, the change events and the JSON answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <unordered_map>
#include <vector>

#include "api_server/api_response.h"
#include "common/guarded.h"
#include "common/socket_io.h"

namespace orvane {

inline constexpr std::size_t kMaxHeaderBlock = 65536;
inline constexpr std::uint64_t kMaxBody = 4194304;
inline constexpr std::chrono::milliseconds kExchangeTimeout{5000};
// The most one exchange may take, from the connection's acceptance to the answer's last byte,
// however the client spaces its bytes: one that sends or reads a byte every few seconds would
// otherwise hold its thread for as long as it likes. An answer whose routing ran late still gets
// one `io_timeout` to be written; the lingering close adds at most a second.
inline constexpr std::chrono::milliseconds kExchangeLimit{15000};

// A request as the router receives it: method upper-cased, target split at its first "?".
struct ApiRequest {
    std::string method;
    std::string path;
    std::optional<std::string> query;
    std::string body;
};

// The request line and headers: names trimmed and lower-cased, the last of a name wins.
struct HttpHead {
    std::string method;
    std::string target;
    std::unordered_map<std::string, std::string> headers;
};

// An exchange that ends before the router: the status and the BAD_REQUEST message.
struct HttpFailure {
    std::uint16_t status = 400;
    std::string message;
};

// The head of a request and what of its body came with it.
struct ReceivedHead {
    HttpHead head;
    std::size_t content_length = 0;
    std::string body_start;
};

// The header block (everything before the first blank line), already known to be UTF-8.
tl::expected<HttpHead, HttpFailure> parse_request_head(std::string_view block);
// An optional "+" and decimal digits up to 2^64 - 1; anything else gives nothing.
std::optional<std::uint64_t> parse_content_length(std::string_view text);
// "Bearer" in any ASCII case, one space, then the token after trimming, compared in constant time.
bool bearer_matches(const std::optional<std::string>& authorization, std::string_view token);
bool constant_time_equal(std::string_view a, std::string_view b);

// Reads one request from a blocking socket in two steps, so that the token can be checked
// before any of the body is waited for: the head (with the body size checked against the
// limit), then the rest of the body. Neither reads past `deadline`; each receive waits at most
// `per_call`.
tl::expected<ReceivedHead, HttpFailure> read_request_head(int fd, SocketDeadline deadline,
                                                          std::chrono::milliseconds per_call);
tl::expected<std::string, HttpFailure> read_request_body(int fd, ReceivedHead& received,
                                                         SocketDeadline deadline,
                                                         std::chrono::milliseconds per_call);

// The events of a successful change, computed from the request and the answer's data.
std::vector<nlohmann::json> activity_events(std::string_view method, std::string_view path,
                                            const nlohmann::json& data);
std::optional<nlohmann::json> attention_pulse(std::string_view path, const nlohmann::json& data);

using Emitter = std::function<void(const nlohmann::json&)>;
// An emitter installed after the server started is seen by every later exchange.
using EmitterSlot = Guarded<std::optional<Emitter>>;
std::shared_ptr<EmitterSlot> new_emitter_slot();

// What a connection needs; copied into each connection thread.
struct ExchangeContext {
    std::string token;
    std::function<ApiResponse(const ApiRequest&)> route;
    std::function<void()> on_change;
    std::shared_ptr<EmitterSlot> activity;
    std::shared_ptr<EmitterSlot> attention;
    std::chrono::milliseconds io_timeout = kExchangeTimeout;
    std::chrono::milliseconds exchange_limit = kExchangeLimit;
};

// Runs one exchange and closes the connection; every problem becomes an HTTP answer.
void handle_connection(UniqueFd connection, const ExchangeContext& context);

// The reason phrase of a status, and the full answer text (head and compact body).
std::string_view reason_phrase(std::uint16_t status);
std::string response_text(std::uint16_t status, const nlohmann::json& body);
// Writes one answer; write errors are ignored.
void write_response(int fd, std::uint16_t status, const nlohmann::json& body);

}  // namespace orvane
