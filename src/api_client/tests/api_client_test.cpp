// The client of the local API against a fake loopback server: discovery, request bytes,
// answer parsing and the error codes.
#include "api_client/api_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "api_client/decimal.h"
#include "api_client/tests/fake_api_server.h"
#include "common/listener_owner.h"
#include "common/socket_io.h"
#include "support/env.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using testing::env_of;
using testing::FakeApiServer;
using testing::TempDir;

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ResolveDataDir, OrvaneDataDirFirstUntrimmedThenApplicationDirectory) {
    EXPECT_EQ(*resolve_data_dir(env_of({{"ORVANE_DATA_DIR", " /x y "}, {"APPDATA", "/a"}})),
              " /x y ");
    EXPECT_EQ(*resolve_data_dir(env_of({{"ORVANE_DATA_DIR", ""}, {"APPDATA", "/a"}})),
              std::filesystem::path("/a/com.velloran.desktop"));
    EXPECT_EQ(*resolve_data_dir(env_of({{"HOME", "/home/u"}})),
              std::filesystem::path("/home/u/.local/share/com.velloran.desktop"));
    auto none = resolve_data_dir(env_of({{"APPDATA", ""}}));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), (ClientError{"PROTOCOL_ERROR", "无法解析 APPDATA 目录"}));
}

TEST(PercentEncode, KeepsUnreservedAndEscapesEveryOtherByte) {
    EXPECT_EQ(percent_encode("a b/c+d"), "a%20b%2Fc%2Bd");
    EXPECT_EQ(percent_encode("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(percent_encode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(percent_encode(""), "");
}

class ApiClientTest : public ::testing::Test {
  protected:
    void SetUp() override { server.write_discovery(dir.path()); }
    ClientResult<nlohmann::json> get(const std::string& path = "/api/v1/health") {
        return api_request(dir.path(), "GET", path, std::nullopt);
    }
    ClientResult<nlohmann::json> answer(const std::string& raw) {
        server.reply(raw);
        return get();
    }
    TempDir dir;
    FakeApiServer server;
};

TEST_F(ApiClientTest, SendsTheExactRequestBytes) {
    ASSERT_TRUE(get("/api/v1/tasks?q=a%20b"));
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    EXPECT_EQ(server.last_request(),
              "GET /api/v1/tasks?q=a%20b HTTP/1.1\r\n" + host +
                  "Authorization: Bearer tok-123\r\nConnection: close\r\n\r\n");

    ASSERT_TRUE(api_request(dir.path(), "POST", "/api/v1/tasks", nlohmann::json::object()));
    EXPECT_EQ(server.last_request(),
              "POST /api/v1/tasks HTTP/1.1\r\n" + host +
                  "Authorization: Bearer tok-123\r\nConnection: close\r\n"
                  "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");

    // A POST without body carries neither header; a body goes out compact, keys in byte order.
    ASSERT_TRUE(api_request(dir.path(), "POST", "/api/v1/tasks/x/delete", std::nullopt));
    EXPECT_EQ(server.last_request().find("Content-"), std::string::npos);
    ASSERT_TRUE(api_request(dir.path(), "POST", "/p", nlohmann::json{{"z", 1}, {"a", "é"}}));
    EXPECT_NE(server.last_request().find("Content-Length: 16\r\n\r\n{\"a\":\"é\",\"z\":1}"),
              std::string::npos);
}

TEST_F(ApiClientTest, UnwrapsTheSuccessEnvelope) {
    EXPECT_EQ(*answer(testing::ok_answer({{"id", "a"}})), (nlohmann::json{{"id", "a"}}));
    EXPECT_EQ(*answer(testing::ok_answer(nullptr)), nullptr);
    EXPECT_EQ(*answer(testing::http_answer(200, R"({"ok":true})")), (nlohmann::json{{"ok", true}}));
    EXPECT_EQ(*answer(testing::http_answer(201, R"({"ok":"true","data":1})")),
              (nlohmann::json{{"data", 1}, {"ok", "true"}}));
    EXPECT_EQ(*answer(testing::http_answer(200, "[1,2]")), nlohmann::json::parse("[1,2]"));
}

TEST_F(ApiClientTest, ErrorStatusesBecomeHttpErrorsWithTheServersMessage) {
    struct Case {
        std::string body;
        std::string message;
    };
    const Case cases[] = {
        {R"({"error":{"code":"NOT_FOUND","message":"  task not found (x): gone \n"},"ok":false})",
         "task not found (x): gone"},
        {R"({"message":"top level"})", "top level"},
        {R"({})", "HTTP 404"},
        {R"({"error":{"message":"   "}})", "HTTP 404"},
        {R"({"error":{"message":5},"message":"fallback"})", "fallback"},
    };
    for (const Case& c : cases) {
        auto result = answer(testing::http_answer(404, c.body));
        ASSERT_FALSE(result) << c.body;
        EXPECT_EQ(result.error(), (ClientError{"HTTP_ERROR", c.message})) << c.body;
    }
    auto unauthorized =
        answer(testing::error_answer(401, "UNAUTHORIZED", "Missing or invalid Bearer token"));
    EXPECT_EQ(unauthorized.error(), (ClientError{"HTTP_ERROR", "Missing or invalid Bearer token"}));
}

TEST_F(ApiClientTest, MalformedAnswersAreProtocolErrors) {
    struct Case {
        std::string raw;
        std::string message;
    };
    const Case cases[] = {
        {testing::http_answer(500, ""),
         "invalid JSON response (500): EOF while parsing a value at line 1 column 0 ()"},
        {"HTTP/1.1 OK\r\n\r\n{}", "invalid status line: HTTP/1.1 OK"},
        {"HTTP/1.1\r\n\r\n{}", "invalid status line: HTTP/1.1"},
        {"HTTP/1.1 70000 Big\r\n\r\n{}", "invalid status line: HTTP/1.1 70000 Big"},
        {"HTTP/1.1 200", "unexpected EOF before HTTP headers"},
        {"", "unexpected EOF before HTTP headers"},
        {"HTTP/1.1 200 OK\r\n\r\nnot json", ""},
    };
    for (const Case& c : cases) {
        auto result = answer(c.raw);
        ASSERT_FALSE(result) << c.raw;
        EXPECT_EQ(result.error().code, "PROTOCOL_ERROR") << c.raw;
        if (!c.message.empty()) {
            EXPECT_EQ(result.error().message, c.message) << c.raw;
        }
    }
    auto not_json = answer("HTTP/1.1 200 OK\r\n\r\nnot \xFFjson");
    EXPECT_EQ(not_json.error().message.rfind("invalid JSON response (200): ", 0), 0u);
    EXPECT_NE(not_json.error().message.find("(not \xEF\xBF\xBDjson)"), std::string::npos);
}

TEST_F(ApiClientTest, ReadsTheHeadAndBodyAsSpecified) {
    // A plus sign before the status, a mixed-case content length with a blank before the colon.
    EXPECT_EQ(*answer("HTTP/1.1 +200 OK\r\nconTent-Length : 8\r\n\r\n{\"a\":1}  trailing"),
              (nlohmann::json{{"a", 1}}));
    // An invalid length is ignored: the body runs to the end of the stream.
    EXPECT_EQ(*answer("HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n[3]"),
              nlohmann::json::parse("[3]"));
    // A later valid length replaces an earlier one; an invalid one leaves it standing.
    EXPECT_EQ(*answer("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: "
                      "3\r\nContent-Length: -\r\n\r\n[4]xx"),
              nlohmann::json::parse("[4]"));
    // The server closes before the announced length: what arrived is the body.
    EXPECT_EQ(*answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n[5]\n"),
              nlohmann::json::parse("[5]"));
    // Headers are not decoded further: a chunked body reaches the JSON parse as it is.
    auto chunked =
        answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n");
    EXPECT_EQ(chunked.error().code, "PROTOCOL_ERROR");
}

TEST_F(ApiClientTest, AServerThatSaysNothingForThreeSecondsIsAReadError) {
    server.reply_after(std::chrono::milliseconds(3500), testing::ok_answer({}));
    auto result = get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "PROTOCOL_ERROR");
    EXPECT_EQ(result.error().message.rfind("read response: ", 0), 0u) << result.error().message;
    EXPECT_NE(result.error().message.find("no answer within 3 s"), std::string::npos);
}

TEST_F(ApiClientTest, HeadLimitCountsOnlyAHeadWithoutTerminator) {
    auto too_large = answer("HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a'));
    EXPECT_EQ(too_large.error(), protocol_error("HTTP response headers too large"));
    // The terminator arrives in the piece that carries the buffer past the limit: accepted.
    const std::string padding(65536 - 4 - 20, 'b');
    EXPECT_EQ(*answer("HTTP/1.1 200 OK\r\nX: " + padding + "\r\n\r\n[1]"),
              nlohmann::json::parse("[1]"));
}

TEST(ApiClientDiscovery, UnusableDiscoveryFilesMeanTheApplicationIsNotRunning) {
    FakeApiServer server;
    const std::string port = std::to_string(server.port());
    const std::string pid = std::to_string(::getpid());
    const std::string valid_tail =
        ", \"token\": \"t\", \"pid\": " + pid + ", \"version\": \"0.1.7\"}";
    const std::string cases[] = {
        "",
        "{\"host\": \"127.0.0.1\", \"port\": " + port + ", \"token\": \"t\", \"version\": \"v\"}",
        "{\"host\": \"127.0.0.1\", \"port\": 70000" + valid_tail,
        "{\"host\": \"127.0.0.1\", \"port\": " + port + valid_tail + " x",
        "{\"host\": \"127.0.0.1\", \"host\": \"127.0.0.1\", \"port\": " + port + valid_tail,
        "{\"host\": \"127.0.0.1\", \"port\": -1" + valid_tail,
        "{\"host\": \"127.0.0.1\", \"port\": " + port + ".0" + valid_tail,
        "{\"host\": \"127.0.0.1\", \"port\": " + port +
            ", \"token\": \"t\", \"pid\": 4294967296, \"version\": \"v\"}",
        // Only loopback hosts are contacted, and no control character may reach the head.
        "{\"host\": \"10.1.2.3\", \"port\": " + port + valid_tail,
        "{\"host\": \"example.com\", \"port\": " + port + valid_tail,
        "{\"host\": \"127.0.0.1\", \"port\": " + port +
            ", \"token\": \"t\\r\\nX: y\", \"pid\": 1, \"version\": \"v\"}",
        "{\"host\": \"127.0.0.1\\n\", \"port\": " + port + valid_tail,
        "[\"127.0.0.1\", " + port + ", \"t\", 1]",
    };
    for (const std::string& text : cases) {
        TempDir dir;
        write_file(dir.path() / "api.json", text);
        auto result = api_request(dir.path(), "GET", "/api/v1/health", std::nullopt);
        ASSERT_FALSE(result) << text;
        EXPECT_EQ(result.error(), app_not_running_error()) << text;
    }
    EXPECT_TRUE(server.requests().empty());

    // An extra key is ignored; another key order and the array form are read alike.
    const std::string accepted[] = {
        "{\"version\": \"0.1.7\", \"extra\": [1], \"host\": \"127.0.0.1\", \"port\": " + port +
            ", \"token\": \"t\", \"pid\": " + pid + "}",
        "[\"127.0.0.1\", " + port + ", \"t\", " + pid + ", \"0.1.7\"]",
        "{\"host\": \"localhost\", \"port\": " + port + valid_tail,
    };
    for (const std::string& text : accepted) {
        TempDir dir;
        write_file(dir.path() / "api.json", text);
        EXPECT_TRUE(api_request(dir.path(), "GET", "/api/v1/health", std::nullopt)) << text;
    }
}

TEST(ApiClientDiscovery, NoFileNoListenerOrNoDirectoryIsNotRunning) {
    TempDir dir;
    EXPECT_EQ(api_request(dir.path(), "GET", "/", std::nullopt).error(), app_not_running_error());
    EXPECT_EQ(api_request("", "GET", "/", std::nullopt).error(), app_not_running_error());
    std::uint16_t closed_port = 0;
    {
        FakeApiServer gone;
        closed_port = gone.port();
    }
    write_file(dir.path() / "api.json",
               "{\"host\":\"127.0.0.1\",\"port\":" + std::to_string(closed_port) +
                   ",\"token\":\"t\",\"pid\":1,\"version\":\"v\"}");
    EXPECT_EQ(api_request(dir.path(), "GET", "/", std::nullopt).error(), app_not_running_error());
}

// After a crash api.json stays behind; whoever binds its port next must not be handed the token.
TEST(ApiClientDiscovery, TheTokenGoesOnlyToTheNamedProcessListeningOnThePort) {
    FakeApiServer server;
    const std::string port = std::to_string(server.port());
    pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::pair<std::string, std::string> stale[] = {
        {"a process that is gone", std::to_string(ended)},
        {"a live process that does not listen there", std::to_string(::getppid())},
        {"no process", "0"},
    };
    for (const auto& [what, pid] : stale) {
        TempDir dir;
        write_file(dir.path() / "api.json", "{\"host\":\"127.0.0.1\",\"port\":" + port +
                                                ",\"token\":\"secret\",\"pid\":" + pid +
                                                ",\"version\":\"v\"}");
        EXPECT_EQ(api_request(dir.path(), "GET", "/api/v1/health", std::nullopt).error(),
                  app_not_running_error())
            << what;
    }
    EXPECT_TRUE(server.requests().empty());

    // The kernel's tables are read for both address families.
    UniqueFd v6(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(v6.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(v6.get(), 1), 0);
    ASSERT_EQ(::getsockname(v6.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    const auto self = static_cast<std::uint32_t>(::getpid());
    EXPECT_TRUE(process_listens_on_port(self, server.port()));
    EXPECT_TRUE(process_listens_on_port(self, ntohs(address.sin6_port)));
    EXPECT_FALSE(process_listens_on_port(static_cast<std::uint32_t>(::getppid()), server.port()));
}

// A session keeps what it found listening and confirms it by that one descriptor: the socket
// closed, or another socket under its number, is no proof; nor is another process.
TEST(ApiClientDiscovery, AKeptListenerHoldsOnlyWhileItsSocketIsHeld) {
    const auto listen_on_loopback = [] {
        UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(socket.get(), 1), 0);
        EXPECT_EQ(::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
        return std::make_pair(std::move(socket), ntohs(address.sin_port));
    };
    const auto self = static_cast<std::uint32_t>(::getpid());
    auto [first, first_port] = listen_on_loopback();
    const auto proof = find_process_listener(self, first_port);
    ASSERT_TRUE(proof);
    EXPECT_EQ(proof->descriptor, std::to_string(first.get()));
    EXPECT_TRUE(process_still_holds_listener(*proof));
    ListenerProof elsewhere = *proof;
    elsewhere.pid = static_cast<std::uint32_t>(::getppid());
    EXPECT_FALSE(process_still_holds_listener(elsewhere));

    // Another listening socket moved under the same descriptor number.
    auto [second, second_port] = listen_on_loopback();
    ASSERT_EQ(::dup2(second.get(), first.get()), first.get());
    EXPECT_FALSE(process_still_holds_listener(*proof));
    second.reset();
    first.reset();
    EXPECT_FALSE(process_still_holds_listener(*proof));
    EXPECT_FALSE(find_process_listener(self, first_port));
}

// The application behind api.json went away after a call while another process kept its
// listening socket (a child it started, say): the next call finds out and hands it nothing.
TEST(ApiClientDiscovery, ASessionNoticesThatTheListenerItConfirmedIsGone) {
    TempDir dir;
    pid_t keeper = -1;
    {
        FakeApiServer server;
        server.write_discovery(dir.path());
        server.reply(testing::ok_answer({{"a", 1}}));
        ASSERT_TRUE(api_request(dir.path(), "GET", "/api/v1/health", std::nullopt));
        // The child holds the same listening socket; the port goes on taking connections.
        keeper = ::fork();
        ASSERT_GE(keeper, 0);
        if (keeper == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    // Trusting what was found would send the request into the child's queue and wait there.
    EXPECT_EQ(api_request(dir.path(), "GET", "/api/v1/health", std::nullopt).error(),
              app_not_running_error());
    ::kill(keeper, SIGKILL);
    ::waitpid(keeper, nullptr, 0);
}

// Where the kernel's socket diagnostics are not used (another proc root), its tables are read:
// only a listening line on the port counts, and only when the process holds that socket.
TEST(ApiClientDiscovery, ListenerTablesOfAProcRootAreMatchedAgainstTheProcessDescriptors) {
    TempDir proc;
    std::filesystem::create_directories(proc.path() / "net");
    std::filesystem::create_directories(proc.path() / "42" / "fd");
    // Port 0x54EC = 21740 listens (state 0A) with inode 777; port 21741 has only an
    // established connection (state 01) with inode 888.
    write_file(proc.path() / "net" / "tcp",
               "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid "
               " timeout inode\n"
               "   0: 0100007F:54EC 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0 "
               "       0 777 1 0000000000000000 100 0 0 10 0\n"
               "   1: 0100007F:54ED 0100007F:9C40 01 00000000:00000000 00:00000000 00000000     0 "
               "       0 888 1 0000000000000000 20 4 30 10 -1\n");
    write_file(proc.path() / "net" / "tcp6", "  sl  local_address remote_address st\n");
    std::filesystem::create_symlink("socket:[777]", proc.path() / "42" / "fd" / "3");
    std::filesystem::create_symlink("socket:[888]", proc.path() / "42" / "fd" / "4");
    EXPECT_TRUE(process_listens_on_port(42, 21740, proc.path()));
    EXPECT_FALSE(process_listens_on_port(42, 21741, proc.path()));
    EXPECT_FALSE(process_listens_on_port(43, 21740, proc.path()));
}

TEST(DecimalIntegers, OnlyTheStrictSignedForm) {
    EXPECT_EQ(parse_decimal_i64("+7"), 7);
    EXPECT_EQ(parse_decimal_i64("-9223372036854775808"), INT64_MIN);
    for (const char* bad :
         {"", "+", "-", " 1", "1.5", "1e3", "9223372036854775808", "+-1", "12a"}) {
        EXPECT_FALSE(parse_decimal_i64(bad)) << bad;
    }
}

}  // namespace
}  // namespace orvane
