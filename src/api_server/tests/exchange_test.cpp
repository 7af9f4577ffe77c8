// The HTTP exchange over real sockets: exact bytes in, exact answers out, for framing, limits,
// time-outs and the bearer token; and the order of the change events before the answer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "api_server/api_server_state.h"
#include "api_server/tests/raw_client.h"

namespace orvane {
namespace {

using nlohmann::json;
using testing::answer_text;
using testing::bad_request_body;
using testing::HalfClose;
using testing::round_trip;

// Drives the server through loopback sockets and checks the raw answer text, what reached the
// router and which events were recorded. The fixtures start a server on a free port with a router
// that echoes the request or returns fixed data, and parameter tables feed them one case at a
// time. Tests of limits and workers build their own servers with chosen time-outs, and some of
// them count the threads of the process, so they depend on timing. A few tests at the end of their
// groups call the text and activity helpers directly.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
// Brings its own line end, so it can be joined with other header lines; one more CRLF then closes
// the head.
const std::string kAuth = std::string("Authorization: Bearer ") + kToken + "\r\n";

// A server whose router only echoes what it received, so the exchange is seen on its own.
class ExchangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The 300 ms receive limit keeps the cases with a silent client short, since those end
        // only when it runs out.
        m_server = std::make_unique<ApiServerState>(
            m_dir.path(),
            [this](const ApiRequest& request, std::uint16_t) {
                {
                    // The router runs on a server thread while the test reads the request on its
                    // own thread, so both take the same lock.
                    std::lock_guard<std::mutex> guard(m_mutex);
                    m_last = request;
                }
                // A missing query is echoed as null, which keeps it apart from an empty one.
                json data = {{"body", request.body},
                             {"method", request.method},
                             {"path", request.path},
                             {"query", request.query ? json(*request.query) : json(nullptr)}};
                return ok_response(200, std::move(data), false);
            },
            nullptr, nullptr, ApiServerOptions{std::chrono::milliseconds(300)});
        ASSERT_TRUE(m_server->start({true, 0, kToken}));
        m_port = *m_server->running_port();
    }

    // Returns a copy made under the lock. An empty result means that no request got as far as the
    // router, which is how the refusal tests show that a request was stopped earlier.
    std::optional<ApiRequest> last() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_last;
    }

    // Members are destroyed in reverse order, so the directory outlives the server that was given
    // its path.
    testing::TempDir m_dir;
    std::unique_ptr<ApiServerState> m_server;
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::optional<ApiRequest> m_last;
};

// One malformed or unfinished request and the answer it must get. With half_close set to yes the
// client ends its sending side, so the server sees the end of the input; with no, the server must
// decide from the bytes it has or from its time limit. The name becomes part of the test's name,
// so it must be unique and hold only characters that are valid there.
struct FramingCase {
    std::string name;
    std::string bytes;
    HalfClose half_close;
    int status;
    std::string reason;
    std::string message;
};

class FramingFailures : public ExchangeTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(FramingFailures, AnswerExactlyAndReachNoRoute) {
    const FramingCase& c = GetParam();
    // The whole answer is compared as text, so a change to any part of it makes the case fail.
    const std::string answer = round_trip(m_port, c.bytes, c.half_close);
    EXPECT_EQ(answer, answer_text(c.status, c.reason, bad_request_body(c.message)));
    EXPECT_FALSE(last().has_value());
}

// Holds 70000 fill bytes and no closing blank line, so only the size limit can end the reading of
// this head.
std::string long_head_without_blank_line() {
    return "GET /api/v1/health HTTP/1.1\r\nX-Fill: " + std::string(70000, 'a');
}

// The order of the checks shows in these cases. A length of 4194305 is one over the limit of
// 4194304 and is sent without a token, so 413 and not 401 means that size is checked first. The
// cases with a cut or stalled body carry the token, because without it they would be refused
// before the body is read. In the silent cases the receive limit runs out, and the message ends in
// the system's text for EAGAIN.
INSTANTIATE_TEST_SUITE_P(
    Exchange, FramingFailures,
    ::testing::Values(
        FramingCase{"BlankLineOnly", "\r\n\r\n", HalfClose::no, 400, "Bad Request",
                    "missing HTTP method"},
        FramingCase{"MethodOnly", "GET\r\n\r\n", HalfClose::no, 400, "Bad Request",
                    "missing HTTP target"},
        FramingCase{"NothingThenClose", "", HalfClose::yes, 400, "Bad Request",
                    "empty HTTP request"},
        FramingCase{"HalfTheHeadersThenClose", "GET /api/v1/health HTTP/1.1\r\nHost: x",
                    HalfClose::yes, 400, "Bad Request", "empty HTTP request"},
        FramingCase{"HeadersTooLarge", long_head_without_blank_line(), HalfClose::no, 431,
                    "Request Header Fields Too Large", "HTTP headers too large"},
        FramingCase{"NonUtf8Head", "GET /\xff HTTP/1.1\r\n\r\n", HalfClose::no, 400, "Bad Request",
                    "non-UTF8 HTTP headers"},
        FramingCase{"BodyTooLargeBeforeAuth",
                    "POST /api/v1/tasks HTTP/1.1\r\nContent-Length: 4194305\r\n\r\n", HalfClose::no,
                    413, "Payload Too Large", "request body too large"},
        FramingCase{"BodyCutShort",
                    "POST /api/v1/tasks HTTP/1.1\r\n" + kAuth + "Content-Length: 10\r\n\r\nabc",
                    HalfClose::yes, 400, "Bad Request", "unexpected EOF while reading body"},
        FramingCase{"SilentClient", "", HalfClose::no, 400, "Bad Request",
                    "read request: Resource temporarily unavailable"},
        FramingCase{"SilentClientMidBody",
                    "POST /x HTTP/1.1\r\n" + kAuth + "Content-Length: 10\r\n\r\nabc", HalfClose::no,
                    400, "Bad Request", "read request body: Resource temporarily unavailable"}),
    [](const auto& info) { return info.param.name; });

// The headers go between the request line and a final CRLF, so each header line must bring its own
// line end.
struct AuthCase {
    std::string name;
    std::string headers;
    bool accepted;
};

class Authentication : public ExchangeTest, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(Authentication, AcceptsOnlyTheBearerToken) {
    const AuthCase& c = GetParam();
    const std::string answer =
        round_trip(m_port, "GET /api/v1/health HTTP/1.1\r\n" + c.headers + "\r\n");
    if (c.accepted) {
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
        EXPECT_TRUE(last().has_value());
    } else {
        // A refusal is compared in full and must not reach the router, whereas an accepted request
        // is checked only by its status line.
        EXPECT_EQ(answer,
                  answer_text(401, "Unauthorized",
                              R"({"error":{"code":"UNAUTHORIZED","message":"Missing or invalid )"
                              R"(Bearer token"},"ok":false})"));
        EXPECT_FALSE(last().has_value());
    }
}

// The header name and the scheme are matched without regard to case, the space after the colon may
// be missing, and extra spaces around the token are dropped, but a tab does not separate scheme
// and token. Of two headers the last one decides, in either direction. The announced 4194304 bytes
// are just within the size limit, so that refusal comes from the token. The final case brings its
// own blank line, so the CRLF added by the test counts as body: 11 of the 100 announced bytes
// arrive.
INSTANTIATE_TEST_SUITE_P(
    Exchange, Authentication,
    ::testing::Values(
        AuthCase{"NoHeader", "", false}, AuthCase{"Exact", kAuth, true},
        AuthCase{"NoSpaceAfterColonCapitalScheme",
                 std::string("authorization:BEARER ") + kToken + "\r\n", true},
        AuthCase{"TabInsteadOfSpace", std::string("Authorization: Bearer\t") + kToken + "\r\n",
                 false},
        AuthCase{"SeveralSpacesAndTrailingSpace",
                 std::string("Authorization: Bearer    ") + kToken + "   \r\n", true},
        AuthCase{"OtherScheme", std::string("Authorization: Basic ") + kToken + "\r\n", false},
        AuthCase{"SchemeOnly", "Authorization: Bearer\r\n", false},
        AuthCase{"WrongToken", "Authorization: Bearer 0123\r\n", false},
        AuthCase{"TokenWithExtraCharacter",
                 std::string("Authorization: Bearer ") + kToken + "0\r\n", false},
        AuthCase{"LastOfTwoHeadersDecidesForIt", "Authorization: Bearer nope\r\n" + kAuth, true},
        AuthCase{"LastOfTwoHeadersDecidesAgainst", kAuth + "Authorization: Bearer nope\r\n", false},
        // Refused as soon as the head is in: the announced body is never waited for.
        AuthCase{"WrongTokenWithItsBodyStillToCome",
                 "Authorization: Bearer nope\r\nContent-Length: 4194304\r\n", false},
        AuthCase{"NoTokenWithHalfTheBodySent", "Content-Length: 100\r\n\r\n{\"title\":", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(ExchangeTest, RequestLineAndTargetReachTheRouter) {
    // A lower-case method and a request line without a version are both accepted. The method
    // arrives in upper case, while the query is handed on still encoded.
    round_trip(m_port, "get /api/v1/tasks?q=a%20b&x\r\n" + kAuth + "\r\n");
    ASSERT_TRUE(last().has_value());
    EXPECT_EQ(last()->method, "GET");
    EXPECT_EQ(last()->path, "/api/v1/tasks");
    EXPECT_EQ(last()->query, std::optional<std::string>("q=a%20b&x"));

    // A question mark with nothing after it gives an empty query, and no question mark gives none
    // at all; the router can tell the two apart.
    round_trip(m_port, "GET /api/v1/tasks? HTTP/1.1\r\n" + kAuth + "\r\n");
    EXPECT_EQ(last()->query, std::optional<std::string>(""));
    round_trip(m_port, "GET /api/v1/tasks HTTP/1.1\r\n" + kAuth + "\r\n");
    EXPECT_EQ(last()->query, std::nullopt);
}

// Pairs a length header and the bytes sent after the head with the part of them that the router
// must receive as the body.
struct LengthCase {
    std::string header;
    std::string sent_body;
    std::string routed_body;
};

class ContentLength : public ExchangeTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ContentLength, FramesTheBody) {
    const LengthCase& c = GetParam();
    // The client closes its sending side, so a server that waited for more bytes than were sent
    // would answer with an error and not with 200.
    const std::string answer = round_trip(
        m_port, "POST /x HTTP/1.1\r\n" + kAuth + c.header + "\r\n" + c.sent_body, HalfClose::yes);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    ASSERT_TRUE(last().has_value());
    EXPECT_EQ(last()->body, c.routed_body);
}

// A length that cannot be read counts as 0 and is not an error: -5, 5x, and the twenty-digit
// number, which is beyond the 64-bit maximum of 18446744073709551615. "+5" is read as 5. A length
// of 3 cuts "hello" to "hel" and ignores the rest, and without the header the body is empty
// whatever follows the head.
INSTANTIATE_TEST_SUITE_P(Exchange, ContentLength,
                         ::testing::Values(LengthCase{"Content-Length: +5\r\n", "hello", "hello"},
                                           LengthCase{"Content-Length: -5\r\n", "hello", ""},
                                           LengthCase{"Content-Length: 5x\r\n", "hello", ""},
                                           LengthCase{"Content-Length: 99999999999999999999\r\n",
                                                      "hello", ""},
                                           LengthCase{"content-length:   3  \r\n", "hello", "hel"},
                                           LengthCase{"", "hello", ""}));

TEST_F(ExchangeTest, BodyOfExactlyTheLimitIsRead) {
    const std::string body(kMaxBody, 'b');
    // The length is written out while the body is built from kMaxBody, so the two must stay equal.
    // Together with the 4194305 case above, this fixes the limit from both sides.
    const std::string answer = round_trip(
        m_port, "POST /x HTTP/1.1\r\n" + kAuth + "Content-Length: 4194304\r\n\r\n" + body);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n"));
    ASSERT_TRUE(last().has_value());
    EXPECT_EQ(last()->body.size(), kMaxBody);
}

TEST_F(ExchangeTest, BlankLineArrivingPastTheHeaderLimitIsAccepted) {
    // The limit is tested after the search, so the read that brings the blank line counts.
    std::string head = "GET /api/v1/health HTTP/1.1\r\n" + kAuth + "X-Fill: ";
    // Fills the head to 100 bytes past the limit, counting what it already holds, before the blank
    // line is added.
    head += std::string(kMaxHeaderBlock + 100 - head.size(), 'a');
    head += "\r\n\r\n";
    const int fd = testing::connect_loopback(m_port);
    // The first part stops 10 bytes short of the limit, so the server has no reason to refuse it
    // yet. The pause lets it be read on its own; the other 114 bytes, blank line included, then
    // arrive together.
    testing::send_bytes(fd, head.substr(0, kMaxHeaderBlock - 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    testing::send_bytes(fd, head.substr(kMaxHeaderBlock - 10));
    const std::string answer = testing::read_until_close(fd);
    ::close(fd);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer.substr(0, 200);
}

// A client that spaces its bytes just under the receive time limit is still cut off once the
// request has taken its time limit in all.
TEST(ExchangeLimits, ARequestDrippedByteByByteEndsAtTheExchangeLimit) {
    testing::TempDir dir;
    ApiServerState server(
        dir.path(), [](const ApiRequest&, std::uint16_t) { return ok_response(200, {}, false); },
        nullptr, nullptr,
        ApiServerOptions{std::chrono::milliseconds(300), std::chrono::milliseconds(600)});
    ASSERT_TRUE(server.start({true, 0, kToken}));
    const int fd = testing::connect_loopback(*server.running_port());
    ASSERT_GE(fd, 0);
    // The head is 77 bytes, so at 100 ms a byte the drip would take about 7.7 seconds. Each gap
    // stays under the 300 ms receive limit, which leaves the 600 ms limit for the whole exchange
    // as the one that ends it.
    const std::string head = "GET /api/v1/health HTTP/1.1\r\nX-Slow: " + std::string(40, 'a');
    std::atomic<bool> answered{false};
    std::atomic<std::size_t> dripped{0};
    std::thread drip([&] {
        for (const char byte : head) {
            if (answered) return;
            // Once the server has closed the connection a send may fail. MSG_NOSIGNAL turns that
            // into an error return; otherwise SIGPIPE would end the test process.
            if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) return;
            ++dripped;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Returns when the server closes, while the other thread is still dripping.
    const std::string answer = testing::read_until_close(fd);
    answered = true;
    // The thread must have ended before the descriptor is closed, or it could send on a closed or
    // reused number.
    drip.join();
    ::close(fd);
    EXPECT_EQ(answer,
              answer_text(400, "Bad Request",
                          bad_request_body("read request: Resource temporarily unavailable")));
    EXPECT_LT(dripped.load(), head.size()) << "the server waited for the whole drip";
}

// On Linux /proc/self/task has one entry per thread of the process. The test's own threads are
// included, so callers compare against a count taken earlier and not against a fixed number.
std::size_t thread_count() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Opens 4 clients that send `first_bytes` and stop, then 40 more, to a server bound to 4
// connections at once: the 40 wait in the listen queue and take no thread, and the server
// answers again once they are all gone.
void expect_clients_beyond_the_bound_wait(std::string_view first_bytes) {
    testing::TempDir dir;
    ApiServerState server(
        dir.path(), [](const ApiRequest&, std::uint16_t) { return ok_response(200, {}, false); },
        nullptr, nullptr,
        ApiServerOptions{std::chrono::milliseconds(5000), std::chrono::milliseconds(15000), 4});
    ASSERT_TRUE(server.start({true, 0, kToken}));
    const std::uint16_t port = *server.running_port();
    std::vector<int> waiting;
    // Keeps the descriptors open in the outer list, then pauses so that the server has taken on
    // what it can before threads are counted.
    const auto open_waiting = [&](int count) {
        for (int i = 0; i < count; ++i) {
            waiting.push_back(testing::connect_loopback(port));
            testing::send_bytes(waiting.back(), first_bytes);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    open_waiting(4);
    // Taken with the bound of 4 fully used, so it already includes every thread those connections
    // need; the next 40 may not raise it.
    const std::size_t serving_the_bound = thread_count();
    open_waiting(40);
    EXPECT_LE(thread_count(), serving_the_bound);
    // Closing the clients is what frees the workers early, as the receive limit here is 5 seconds.
    for (const int fd : waiting) ::close(fd);
    // The 40 connections that waited are ahead of this one, so the server has to get through them
    // before it answers.
    const std::string answer =
        round_trip(port, "GET /api/v1/health HTTP/1.1\r\n" + kAuth + "\r\n", HalfClose::yes);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
}

// Connections beyond the bound wait in the listen queue: silent clients pin neither threads nor
// memory, and the server answers again once they are gone.
TEST(ExchangeLimits, SilentClientsBeyondTheBoundGetNoThreadOfTheirOwn) {
    expect_clients_beyond_the_bound_wait("");
}

// The same for clients that were handed to a worker: ones that stop halfway through their head
// take every worker, and the ones after them wait.
TEST(ExchangeLimits, ClientsStuckInTheirHeadBeyondTheBoundGetNoThreadOfTheirOwn) {
    expect_clients_beyond_the_bound_wait("GET /api/v1/health HTTP/1.1\r\n");
}

// One worker serves connection after connection: requests in a row are served by a few
// threads, not one thread each.
TEST(ExchangeWorkers, SequentialRequestsReuseTheWorkers) {
    testing::TempDir dir;
    // The router refers to the lock and the set, so both are declared before the server and are
    // destroyed after it.
    std::mutex mutex;
    std::set<pid_t> serving;
    ApiServerState server(
        dir.path(),
        [&](const ApiRequest&, std::uint16_t) {
            std::lock_guard<std::mutex> guard(mutex);
            serving.insert(::gettid());
            return ok_response(200, {}, false);
        },
        nullptr, nullptr);
    ASSERT_TRUE(server.start({true, 0, kToken}));
    const std::uint16_t port = *server.running_port();
    const std::string request = testing::request_text("GET", "/api/v1/health", kToken);
    // Each round trip ends before the next begins, so the client never has two requests open at
    // once.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(round_trip(port, request).starts_with("HTTP/1.1 200 OK\r\n")) << i;
    }
    std::lock_guard<std::mutex> guard(mutex);
    // Allows for more than one worker taking part, yet stays far below the 50 that one thread per
    // request would give.
    EXPECT_LE(serving.size(), 8U);
}

// After a burst the pool goes back to one worker: the threads the burst added end once they
// have waited a while without a connection, and the server still answers afterwards.
TEST(ExchangeWorkers, ThePoolShrinksBackToOneWorkerAfterABurst) {
    testing::TempDir dir;
    // Counted before the server exists, so that its threads show up as the difference later on.
    const std::size_t before = thread_count();
    ApiServerOptions options;
    // A worker without a connection for 200 ms may end, which keeps the wait for the shrinking
    // short.
    options.idle_retire = std::chrono::milliseconds(200);
    ApiServerState server(
        dir.path(),
        [](const ApiRequest&, std::uint16_t) {
            // Holds each request long enough for the 16 clients to overlap; quick answers could be
            // served by a few workers in turn.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return ok_response(200, {}, false);
        },
        nullptr, nullptr, options);
    ASSERT_TRUE(server.start({true, 0, kToken}));
    const std::uint16_t port = *server.running_port();
    const std::string request = testing::request_text("GET", "/api/v1/health", kToken);
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int i = 0; i < 16; ++i) {
        clients.emplace_back([&] {
            if (round_trip(port, request).starts_with("HTTP/1.1 200 OK\r\n")) ++answered;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::size_t during = thread_count();
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(answered.load(), 16);
    EXPECT_GE(during, before + 8) << "the burst is served by many workers at once";

    bool shrunk = false;
    // Polls for up to 100 times 50 ms, about 5 seconds, and ends at the first match. The clients
    // have been joined by now, so `before + 1` leaves the server a single thread.
    for (int i = 0; i < 100 && !shrunk; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shrunk = thread_count() <= before + 1;
    }
    EXPECT_TRUE(shrunk) << thread_count() << " threads, " << before << " before the server";
    EXPECT_TRUE(round_trip(port, request).starts_with("HTTP/1.1 200 OK\r\n"));
}

// A stop neither waits for a client that stops sending halfway through its head nor leaves
// its worker running: the stop returns long before the client's time limit, and the port is
// free again at once.
TEST(ExchangeWorkers, StopDoesNotWaitForSilentClients) {
    testing::TempDir dir;
    ApiServerState server(
        dir.path(), [](const ApiRequest&, std::uint16_t) { return ok_response(200, {}, false); },
        nullptr, nullptr, ApiServerOptions{std::chrono::milliseconds(20000)});
    ASSERT_TRUE(server.start({true, 0, kToken}));
    const std::uint16_t port = *server.running_port();
    std::vector<int> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(testing::connect_loopback(port));
        // Only the request line is sent, so the server goes on waiting for the rest of the head.
        testing::send_bytes(silent.back(), "GET /api/v1/health HTTP/1.1\r\n");
    }
    // Gives the server time to start reading from these clients, so that the stop meets
    // connections in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto before = std::chrono::steady_clock::now();
    server.stop();
    // The clients' receive limit is 20 seconds, so a stop that waited for them would go well past
    // this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    // Asks for the same port by number while the silent clients still hold their ends open, so
    // this works only if the stop has released the listening socket.
    ASSERT_TRUE(server.start({true, port, kToken}));
    EXPECT_EQ(server.running_port(), port);
    for (const int fd : silent) ::close(fd);
}

// An answer whose envelope the route wrote is sent as it is, also when it is far larger than
// the socket's buffer and the client is slow to read it.
TEST(ExchangeWorkers, WrittenAnswersArriveWholeAndExact) {
    testing::TempDir dir;
    std::string data = "[";
    // Builds a JSON array by hand, with a comma before every element but the first:
    // ["0-task","1-task" and so on. The 500000 entries come to about 6.9 million bytes.
    for (int i = 0; i < 500000; ++i) data += (i ? ",\"" : "\"") + std::to_string(i) + "-task\"";
    data += ']';
    // The router captures a shared pointer, so answering hands over the finished text without
    // building it again.
    const auto envelope = std::make_shared<const std::string>(ok_envelope_text(data));
    ApiServerState server(
        dir.path(),
        [envelope](const ApiRequest&, std::uint16_t) { return written_response(200, envelope); },
        nullptr, nullptr);
    ASSERT_TRUE(server.start({true, 0, kToken}));
    const int fd = testing::connect_loopback(*server.running_port());
    ASSERT_GE(fd, 0);
    testing::send_bytes(fd, testing::request_text("GET", "/api/v1/tasks", kToken));
    // The client does not read for a while, so the socket buffers fill up and the server has to
    // send the rest in further steps.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string answer = testing::read_until_close(fd);
    ::close(fd);
    EXPECT_EQ(answer, answer_text(200, "OK", "{\"data\":" + data + ",\"ok\":true}"));
}

TEST(ExchangeText, ReasonPhrases) {
    EXPECT_EQ(reason_phrase(200), "OK");
    EXPECT_EQ(reason_phrase(201), "Created");
    EXPECT_EQ(reason_phrase(404), "Not Found");
    EXPECT_EQ(reason_phrase(500), "Internal Server Error");
    // A status without a phrase of its own gets the phrase of 500.
    EXPECT_EQ(reason_phrase(418), "Internal Server Error");
}

TEST(ExchangeText, ConstantTimeEqualCompares) {
    EXPECT_TRUE(constant_time_equal("abc", "abc"));
    EXPECT_FALSE(constant_time_equal("abd", "abc"));
    // A text that is only the beginning of the other is not equal to it, whichever of the two is
    // shorter.
    EXPECT_FALSE(constant_time_equal("ab", "abc"));
    EXPECT_FALSE(constant_time_equal("abcd", "abc"));
    EXPECT_TRUE(constant_time_equal("", ""));
}

// A server whose router reports a change with fixed data, with every event recorded.
class ChangeEvents : public ::testing::Test {
  protected:
    // Starts a server that gives the same answer to every request. The values are captured by copy
    // because the router runs after this method has returned. From status 400 on it gives an error
    // answer, and `changed` then plays no part.
    void start(json data, bool changed, std::uint16_t status = 200) {
        m_server = std::make_unique<ApiServerState>(
            m_dir.path(),
            [data, changed, status](const ApiRequest&, std::uint16_t) {
                if (status >= 400) return error_response(status, "INTERNAL_ERROR", "no");
                return ok_response(status, data, changed);
            },
            [this] { m_log.add("tasks-updated", nullptr); }, nullptr);
        // Both emitters are set before the start, so that the first request already finds them in
        // place.
        m_server->set_activity_emitter([this](const json& p) { m_log.add("ai-activity", p); });
        m_server->set_attention_emitter(
            [this](const json& p) { m_log.add("focus-attention-pulse", p); });
        ASSERT_TRUE(m_server->start({true, 0, kToken}));
    }
    std::string send(std::string_view method, std::string_view target) {
        return round_trip(*m_server->running_port(), testing::request_text(method, target, kToken));
    }

    testing::TempDir m_dir;
    // The emitters write to this log, so it is declared before the server and outlives it.
    testing::EventLog m_log;
    std::unique_ptr<ApiServerState> m_server;
};

TEST_F(ChangeEvents, BatchSendsOneChangeThenOneActivityPerTaskBeforeTheAnswer) {
    // The three tasks have a null, a set and a missing sourceApp, and each of them must still get
    // its activity.
    start(json::array({{{"id", "a"}, {"title", "A"}, {"sourceApp", nullptr}},
                       {{"id", "b"}, {"title", "B"}, {"sourceApp", "cli"}},
                       {{"id", "c"}, {"title", "C"}}}),
          true, 201);
    const std::string answer = send("POST", "/api/v1/tasks/batch");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 201 Created\r\n"));
    const auto events = m_log.events();
    ASSERT_EQ(m_log.names(), (std::vector<std::string>{"tasks-updated", "ai-activity",
                                                       "ai-activity", "ai-activity"}));
    EXPECT_EQ(events[2].second, json::parse(R"({"detail":null,"kind":"created",)"
                                            R"("sourceApp":"cli","taskId":"b","title":"B"})"));
}

TEST_F(ChangeEvents, NotifyNeedingAttentionSendsThePulseLast) {
    // The state in the returned data leads to the pulse: focusState becomes the kind of the
    // activity, and attentionMessage becomes the message of the pulse.
    start({{"id", "t1"},
           {"title", "Ship"},
           {"focusState", "needs_attention"},
           {"attentionMessage", "look"},
           {"sourceApp", "Codex"}},
          true);
    send("POST", "/api/v1/focus/notify");
    const auto events = m_log.events();
    ASSERT_EQ(m_log.names(),
              (std::vector<std::string>{"tasks-updated", "ai-activity", "focus-attention-pulse"}));
    EXPECT_EQ(events[1].second["kind"], "needs_attention");
    EXPECT_EQ(events[2].second,
              json::parse(R"({"focusState":"needs_attention","message":"look",)"
                          R"("sourceApp":"Codex","taskId":"t1","title":"Ship"})"));
}

TEST_F(ChangeEvents, ChangeWithoutTitleSendsOnlyTheChange) {
    // The data has no title, so there is no task to announce and only the general change goes out.
    start({{"sessionId", "s"}, {"status", "running"}}, true);
    send("POST", "/api/v1/agents/event");
    EXPECT_EQ(m_log.names(), std::vector<std::string>{"tasks-updated"});
}

TEST_F(ChangeEvents, UnchangedOrFailedAnswersSendNothing) {
    start({{"id", "t"}, {"title", "T"}}, false);
    send("GET", "/api/v1/tasks");
    // Ends the first server before another one is built on the same directory. The log is kept, so
    // the check at the end covers both requests.
    m_server.reset();
    start({{"id", "t"}, {"title", "T"}}, true, 500);
    send("POST", "/api/v1/tasks");
    EXPECT_TRUE(m_log.names().empty());
}

TEST_F(ChangeEvents, PoisonedEmitterSlotSkipsItsEventOnly) {
    // This data would normally cause all three events, so the one missing below is due to the
    // poisoned slot alone.
    start({{"id", "t"}, {"title", "T"}, {"focusState", "needs_attention"}}, true);
    m_server->activity_slot()->poison();
    const std::string answer = send("POST", "/api/v1/tasks/t/notify");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(m_log.names(), (std::vector<std::string>{"tasks-updated", "focus-attention-pulse"}));
}

TEST(ExchangeFailures, ThrowingRouterOrSenderStillAnswers) {
    testing::TempDir dir;
    // Atomic because the test thread changes it while the router reads it on a server thread.
    std::atomic<bool> fail_route{true};
    ApiServerState server(
        dir.path(),
        [&fail_route](const ApiRequest&, std::uint16_t) -> ApiResponse {
            if (fail_route) throw std::runtime_error("boom");
            return ok_response(200, {{"id", "t"}, {"title", "T"}}, true);
        },
        [] { throw std::runtime_error("no windows"); }, nullptr);
    ASSERT_TRUE(server.start({true, 0, kToken}));
    const auto send = [&] {
        return round_trip(*server.running_port(),
                          testing::request_text("POST", "/api/v1/tasks", kToken));
    };
    // The exception's text becomes part of the message in a regular 500 answer.
    EXPECT_EQ(send(), answer_text(500, "Internal Server Error",
                                  R"({"error":{"code":"INTERNAL_ERROR","message":)"
                                  R"("internal error: boom"},"ok":false})"));
    // The route now succeeds and reports a change, so the sender is the one that throws. The
    // change itself is done, and the client still gets its 200.
    fail_route = false;
    EXPECT_TRUE(send().starts_with("HTTP/1.1 200 OK\r\n"));
}

// One request with the data it answered and the kinds of activity expected from it, in order; an
// empty list means that none is sent.
struct ActivityCase {
    std::string method;
    std::string path;
    json data;
    std::vector<std::string> kinds;
};

class ActivityRules : public ::testing::TestWithParam<ActivityCase> {};

TEST_P(ActivityRules, ChooseTheKind) {
    const ActivityCase& c = GetParam();
    std::vector<std::string> kinds;
    // Calls the rules directly, so the cases need neither a server nor a store.
    for (const json& event : activity_events(c.method, c.path, c.data)) {
        kinds.push_back(event["kind"].get<std::string>());
    }
    EXPECT_EQ(kinds, c.kinds) << c.method << " " << c.path;
}

const json kTask = {{"id", "t"}, {"title", "T"}, {"status", "pending"}};

// A slash at the end of the path makes no difference. The returned data can decide the kind:
// restore gives "completed" because of the status, and notify takes over the focusState. Data
// without a title, as after a delete, gives no event, and a batch element whose title is not text
// is left out, so three elements give two events. The method matters too: PATCH on the batch path
// counts as an update of one task.
INSTANTIATE_TEST_SUITE_P(
    Exchange, ActivityRules,
    ::testing::Values(
        ActivityCase{"POST", "/api/v1/tasks", kTask, {"created"}},
        ActivityCase{"POST", "/api/v1/tasks/", kTask, {"created"}},
        ActivityCase{"PATCH", "/api/v1/tasks/t", kTask, {"updated"}},
        ActivityCase{"POST", "/api/v1/tasks/t/complete", kTask, {"completed"}},
        ActivityCase{"POST", "/api/v1/tasks/t/complete/", kTask, {"completed"}},
        ActivityCase{"POST",
                     "/api/v1/tasks/t/restore",
                     {{"title", "T"}, {"status", "completed"}},
                     {"completed"}},
        ActivityCase{"POST",
                     "/api/v1/tasks/t/notify",
                     {{"title", "T"}, {"focusState", "waiting"}},
                     {"waiting"}},
        ActivityCase{"POST",
                     "/api/v1/tasks/t/subtasks",
                     {{"title", "s"}, {"taskId", "t"}},
                     {"subtask_added"}},
        ActivityCase{
            "POST", "/api/v1/subtasks/s/toggle", {{"title", "s"}, {"taskId", "t"}}, {"updated"}},
        ActivityCase{"POST", "/api/v1/tasks/t/delete", {{"deleted", true}, {"id", "t"}}, {}},
        ActivityCase{"POST",
                     "/api/v1/tasks/batch",
                     json::array({kTask, {{"title", 3}}, kTask}),
                     {"created", "created"}},
        ActivityCase{"PATCH", "/api/v1/tasks/batch", kTask, {"updated"}}));

}  // namespace
}  // namespace orvane
