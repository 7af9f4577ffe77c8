// Start, restart and stop of the local API, port fallback and the discovery file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "api_server/api_server_state.h"
#include "api_server/tests/raw_client.h"

namespace orvane {
namespace {

using nlohmann::json;

// Drives one ApiServerState through start, repeated start and stop, and checks each step from
// outside: the bound port, a live request and the api.json file in the data directory. The handler
// only echoes its port, so nothing here depends on the routes or the store. Most starts ask for
// port 0 and read the real port back afterwards, while the fallback tests occupy real ports first.
// Each test has its own directory and server, so a discovery file seen in a test was put there by
// that test.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Lifecycle : public ::testing::Test {
  protected:
    Lifecycle()
        : m_server(
              m_dir.path(),
              [](const ApiRequest&, std::uint16_t port) {
                  return ok_response(200, json{{"port", port}}, false);
              },
              nullptr, nullptr) {}

    // Returns 0 when no port is running, which cannot be mistaken for an HTTP status.
    int status_with(std::string_view token) {
        const auto port = m_server.running_port();
        if (!port) return 0;
        return testing::parse_answer(
                   testing::round_trip(*port, testing::request_text("GET", "/", token)))
            .status;
    }
    std::filesystem::path discovery() const { return m_dir.path() / "api.json"; }

    // The directory is declared before the server because the server's constructor takes its path.
    testing::TempDir m_dir;
    ApiServerState m_server;
};

// A listener held by "another program".
struct Occupied {
    // The port stays taken for as long as this descriptor is open, so a test must keep the struct
    // alive while it relies on the conflict.
    UniqueFd fd;
    std::uint16_t port = 0;
};
// Binds and listens on loopback. Passing 0 takes any free port, and the number is then read back
// from the socket.
Occupied occupy(std::uint16_t port) {
    Occupied held;
    held.fd = UniqueFd(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(held.fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(held.fd.get(), 4) != 0) {
        // A port of 0 in the result means failure; a successful bind never reports 0, so callers
        // need only test that field.
        return {};
    }
    socklen_t length = sizeof address;
    ::getsockname(held.fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    held.port = ntohs(address.sin_port);
    return held;
}

TEST_F(Lifecycle, StartWritesThePrivateDiscoveryFileAndStopRemovesIt) {
    // The quote in the token checks that the file escapes it as JSON, while the request below
    // sends it unescaped.
    ASSERT_TRUE(m_server.start({true, 0, "tok\"en"}));
    const auto port = m_server.running_port();
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(read_file(discovery()),
              "{\n  \"host\": \"127.0.0.1\",\n  \"port\": " + std::to_string(*port) +
                  ",\n  \"token\": \"tok\\\"en\",\n  \"pid\": " + std::to_string(::getpid()) +
                  ",\n  \"version\": \"0.1.7\"\n}");
    struct stat info {};
    ASSERT_EQ(::stat(discovery().c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_EQ(status_with("tok\"en"), 200);

    m_server.stop();
    EXPECT_FALSE(std::filesystem::exists(discovery()));
    EXPECT_FALSE(m_server.running_port().has_value());
    EXPECT_EQ(testing::connect_loopback(*port), -1);
    m_server.stop();  // a second stop only finds no file
}

TEST_F(Lifecycle, SwitchedOffStopsAndRemovesALeftOverFile) {
    // The file carries this process's own pid although m_server has not been started, so the
    // removal cannot depend on a server having run.
    std::ofstream(discovery()) << R"({"host":"127.0.0.1","port":1,"token":"t","pid":)" << ::getpid()
                               << ",\"version\":\"0.1.7\"}";
    ASSERT_TRUE(m_server.start({false, 21740, "t"}));
    EXPECT_FALSE(std::filesystem::exists(discovery()));
    ASSERT_TRUE(m_server.start({true, 0, "t"}));
    ASSERT_TRUE(m_server.start({false, 0, "t"}));
    EXPECT_FALSE(m_server.running_port().has_value());
    EXPECT_FALSE(std::filesystem::exists(discovery()));
}

TEST_F(Lifecycle, AnotherLiveInstancesFileIsKeptAStaleOneGoes) {
    // pid 1 is alive on every system; a pid far above pid_max never is.
    std::ofstream(discovery()) << R"({"host":"127.0.0.1","port":1,"token":"t","pid":1,)"
                               << R"("version":"0.1.7"})";
    m_server.stop();
    EXPECT_TRUE(std::filesystem::exists(discovery()));
    std::ofstream(discovery()) << R"({"host":"127.0.0.1","port":1,"token":"t",)"
                               << R"("pid":2147483646,"version":"0.1.7"})";
    m_server.stop();
    EXPECT_FALSE(std::filesystem::exists(discovery()));
    // Text that does not parse names no live owner, so it is removed like a stale file.
    std::ofstream(discovery()) << "not json";
    m_server.stop();
    EXPECT_FALSE(std::filesystem::exists(discovery()));
}

TEST_F(Lifecycle, TakenPortFallsBackAndUnchangedSettingsDoNothing) {
    Occupied taken = occupy(0);
    ASSERT_NE(taken.port, 0);
    // Leaves room above the taken port for the whole range checked below: at most 65000 + 20 =
    // 65020, well under 65535.
    if (taken.port > 65000) GTEST_SKIP() << "no room above the ephemeral port";
    Occupied next = occupy(static_cast<std::uint16_t>(taken.port + 1));
    if (next.port == 0) GTEST_SKIP() << "the following port is in use";
    next.fd.reset();  // free again for the server

    ASSERT_TRUE(m_server.start({true, taken.port, "t"}));
    // The next port, unless a test running beside this one took it in the meantime.
    const std::uint16_t bound = m_server.running_port().value_or(0);
    EXPECT_GT(bound, taken.port);
    EXPECT_LE(bound, taken.port + 20);
    EXPECT_NE(read_file(discovery()).find("\"port\": " + std::to_string(bound)), std::string::npos);

    // The deleted file serves as a marker: a start that did any work would write it again.
    std::filesystem::remove(discovery());
    ASSERT_TRUE(m_server.start({true, taken.port, "t"}));
    // The server runs on a different port from the one requested, yet asking for the same port
    // again counts as unchanged. The comparison therefore cannot be against the bound port.
    EXPECT_EQ(m_server.running_port(), bound);
    EXPECT_FALSE(std::filesystem::exists(discovery())) << "an unchanged start rewrote the file";
}

TEST_F(Lifecycle, NoFreePortInTheRangeNamesTheRange) {
    std::vector<Occupied> held;
    // The counter is an int because a 16-bit one would wrap from 65535 to 0 and never end the
    // loop.
    for (int port = 65530; port <= 65535; ++port) {
        held.push_back(occupy(static_cast<std::uint16_t>(port)));
        if (held.back().port == 0) GTEST_SKIP() << "port " << port << " is in use";
    }
    const Status started = m_server.start({true, 65530, "t"});
    ASSERT_FALSE(started);
    // The range stops at 65535, the highest port, so only six ports are tried from 65530.
    EXPECT_EQ(started.error(), "无法绑定本地 AI API 端口 (65530..=65535)");
    EXPECT_FALSE(m_server.running_port().has_value());
    EXPECT_FALSE(std::filesystem::exists(discovery()));
}

TEST_F(Lifecycle, TokenChangesRestartBlankTokensAreRefused) {
    ASSERT_TRUE(m_server.start({true, 0, "abc"}));
    EXPECT_EQ(status_with("abc"), 200);

    ASSERT_TRUE(m_server.start({true, 0, "abc "}));  // white space counts
    EXPECT_NE(read_file(discovery()).find("\"abc \""), std::string::npos);

    // A space, a tab and the ideographic space U+3000 together still make a blank token.
    const Status refused = m_server.start({true, 0, " \t\u3000"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "AI API token cannot be empty");
    // The refusal comes before the old server is touched: it keeps running, and the file still
    // holds its token.
    EXPECT_TRUE(m_server.running_port().has_value());
    EXPECT_NE(read_file(discovery()).find("\"abc \""), std::string::npos);
}

TEST_F(Lifecycle, PoisonedRunningSlotRefusesStartsAndKeepsTheFile) {
    ASSERT_TRUE(m_server.start({true, 0, "t"}));
    // From here on the state cannot tell what is running, so it reports no port, refuses to start
    // and leaves the file alone on stop.
    m_server.poison_running_slot();
    const Status started = m_server.start({true, 0, "other"});
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "api server lock poisoned");
    EXPECT_FALSE(m_server.running_port().has_value());
    m_server.stop();
    EXPECT_TRUE(std::filesystem::exists(discovery()));
}

TEST_F(Lifecycle, UncreatableDataDirectoryFailsTheStart) {
    // A regular file stands where a parent directory is needed, so creating the directory below it
    // must fail, whatever rights the user has.
    std::ofstream(m_dir.path() / "file") << "x";
    ApiServerState server(
        m_dir.path() / "file" / "sub",
        [](const ApiRequest&, std::uint16_t) { return ok_response(200, nullptr, false); }, nullptr,
        nullptr);
    const Status started = server.start({true, 0, "t"});
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().starts_with("create app data dir: ")) << started.error();
    EXPECT_FALSE(server.running_port().has_value());
}

}  // namespace
}  // namespace orvane
