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

// The header block (everything before the first blank line), already known to be UTF-8.
tl::expected<HttpHead, HttpFailure> parse_request_head(std::string_view block);
// An optional "+" and decimal digits up to 2^64 - 1; anything else gives nothing.
std::optional<std::uint64_t> parse_content_length(std::string_view text);
// "Bearer" in any ASCII case, one space, then the token after trimming, compared in constant time.
bool bearer_matches(const std::optional<std::string>& authorization, std::string_view token);
bool constant_time_equal(std::string_view a, std::string_view b);

// The events of a successful change, computed from the request and the answer's data.
std::vector<nlohmann::json> activity_events(std::string_view method, std::string_view path,
                                            const nlohmann::json& data);
std::optional<nlohmann::json> attention_pulse(std::string_view path, const nlohmann::json& data);

using Emitter = std::function<void(const nlohmann::json&)>;
// An emitter installed after the server started is seen by every later exchange.
using EmitterSlot = Guarded<std::optional<Emitter>>;
std::shared_ptr<EmitterSlot> new_emitter_slot();

// What a connection needs; one per running server, shared by its workers.
struct ExchangeContext {
    std::string token;
    std::function<ApiResponse(const ApiRequest&)> route;
    std::function<void()> on_change;
    std::shared_ptr<EmitterSlot> activity;
    std::shared_ptr<EmitterSlot> attention;
    std::chrono::milliseconds io_timeout = kExchangeTimeout;
    std::chrono::milliseconds exchange_limit = kExchangeLimit;
    // Readable once the server stops: every wait of an exchange then ends at once, so a stop
    // never waits for a slow client. -1 when nothing stops the exchange early.
    int stop_fd = -1;
};

// Runs one exchange on a non-blocking connection and closes it; every problem becomes an HTTP
// answer. The checks run in a fixed order: the head's framing and limits, the token, the body.
void handle_connection(UniqueFd connection, const ExchangeContext& context);

// The reason phrase of a status, the head of an answer with a body of `length` bytes, and the
// full answer text (head and compact body).
std::string_view reason_phrase(std::uint16_t status);
std::string response_head(std::uint16_t status, std::size_t length);
std::string response_text(std::uint16_t status, const nlohmann::json& body);
// Writes one answer; write errors are ignored.
void write_response(int fd, std::uint16_t status, const nlohmann::json& body);

}  // namespace orvane
