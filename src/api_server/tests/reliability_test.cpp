// Reliability of the local API: randomized and malformed requests never crash or hang the
// server past its time-outs, and 64 clients creating 50 tasks each lose and double nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <thread>

#include "api_server/local_api.h"
#include "api_server/tests/raw_client.h"
#include "records/records.h"

namespace orvane {
namespace {

using nlohmann::json;

// Puts a live server under load from many client threads and feeds random text directly to the
// parsers. Random requests are assembled from good and bad pieces, and each must bring back one
// framed JSON answer with an expected status. The server tests share a fixture that starts the API
// on a free port with this token, and each ends with a health request to show that the server
// still answers. Generators have fixed seeds, so the generated requests repeat from run to run,
// though the interleaving of the threads does not.
constexpr const char* kToken = "fuzz-token";

// Two values are left out on purpose of the check: 0, which parse_answer gives when no HTTP answer
// came back, and 201, so a random request that created a task would count as a failure.
bool is_allowed_status(int status) {
    return status == 200 || status == 400 || status == 401 || status == 404 || status == 413 ||
           status == 431;
}

// Pieces that requests are made of, good and bad, to be put together at random.
std::string random_request(std::mt19937& random) {
    const auto pick = [&](std::initializer_list<const char*> options) {
        // Both bounds are inclusive, hence size - 1; the list must not be empty, or the
        // subtraction would wrap.
        std::uniform_int_distribution<std::size_t> index(0, options.size() - 1);
        return std::string(*(options.begin() + index(random)));
    };
    // Yields 0 to 9, so `!= 0` holds nine times in ten, `< 8` eight times in ten and `== 0` once
    // in ten.
    std::uniform_int_distribution<int> coin(0, 9);
    std::string text;
    if (coin(random) != 0) {
        text += pick({"GET", "POST", "get", "PATCH", "DELETE", "", "\xff\xfe", "G\0T"});
        text += pick({" ", "  ", "\t", "\u3000", ""});
        text += pick({"/api/v1/health", "/api/v1/tasks", "/api/v1/tasks/x/complete", "/", "",
                      "/api/v1/tasks?q=%zz&q", "/%", "/api/v1/subtasks//toggle"});
        text += pick({" HTTP/1.1", "", " HTTP/9", " a b c"});
    }
    const int headers = std::uniform_int_distribution<int>(0, 5)(random);
    for (int i = 0; i < headers; ++i) {
        // Bare line feeds and bare carriage returns are mixed in, so header lines are often
        // separated wrongly.
        text += pick({"\r\n", "\n", "\r"});
        // The lengths probe number parsing: a sign, no digits, 18446744073709551616, which is one
        // past the largest unsigned 64-bit value, and two headers that disagree. The lone \xc3 is
        // a UTF-8 sequence cut short.
        text += pick({"Content-Length: 5", "Content-Length: -1", "Content-Length: +0",
                      "Content-Length: 18446744073709551616", "Content-Length: 4194305",
                      "Content-Length:", "content-length: 99999999999999999999999",
                      "Authorization: Bearer fuzz-token", "Authorization: Bearer",
                      "Authorization: bearer  fuzz-token ", "X: \xc3", ": empty name", "no colon",
                      "Content-Length: 3\r\nContent-Length: 2"});
    }
    // Without the blank line the head never ends, so the server has to answer on a closed or
    // silent connection.
    if (coin(random) < 8) text += "\r\n\r\n";
    const int body = std::uniform_int_distribution<int>(0, 3)(random);
    // A value of 0 adds no body. The body is chosen independently of any Content-Length above, so
    // the two seldom agree.
    if (body == 1) text += "{\"title\":\"x\"}";
    if (body == 2) text += std::string(std::uniform_int_distribution<int>(0, 9000)(random), 'x');
    if (body == 3) {
        std::uniform_int_distribution<int> byte(0, 255);
        for (int i = 0; i < 64; ++i) text += static_cast<char>(byte(random));
    }
    // One request in ten gets a long tail, which lands in the head if no blank line came before
    // it.
    if (coin(random) == 0) text += std::string(70000, 'h');
    return text;
}

class Reliability : public ::testing::Test {
  protected:
    Reliability()
        : m_db(make_db_state(Database::open(m_dir.path()).value())),
          m_api(new_api_server_state(
              m_dir.path(), m_db, [] {},
              LocalApiOptions{system_clock(), {std::chrono::milliseconds(200)}})) {}
    // Starting happens here rather than in the constructor because a fatal ASSERT is not allowed
    // in a constructor. The port is read afterwards, since 0 was requested.
    void SetUp() override {
        ASSERT_TRUE(m_api->start({true, 0, kToken}));
        m_port = *m_api->running_port();
    }
    int health_status() {
        return testing::parse_answer(
                   testing::round_trip(m_port,
                                       testing::request_text("GET", "/api/v1/health", kToken)))
            .status;
    }

    testing::TempDir m_dir;
    DbState m_db;
    std::shared_ptr<ApiServerState> m_api;
    std::uint16_t m_port = 0;
};

TEST_F(Reliability, RandomizedRequestsAlwaysGetOneWellFormedAnswer) {
    std::mt19937 random(20261221);
    std::atomic<int> bad{0};
    std::vector<std::thread> clients;
    for (int worker = 0; worker < 8; ++worker) {
        // Seeds are drawn on the main thread, and each worker owns its generator: a shared one
        // would be a data race and would make the sequences depend on scheduling.
        const unsigned seed = random();
        clients.emplace_back([this, seed, &bad] {
            std::mt19937 own(seed);
            for (int i = 0; i < 40; ++i) {
                const std::string request = random_request(own);
                // Most clients close their side; some stay silent and meet the time-out.
                const auto close =
                    own() % 4 == 0 ? testing::HalfClose::no : testing::HalfClose::yes;
                // A failed connection gives -1, which leads to an empty answer and status 0, so it
                // is counted as bad below.
                const int fd = testing::connect_loopback(m_port);
                testing::send_bytes(fd, request);
                if (close == testing::HalfClose::yes) ::shutdown(fd, SHUT_WR);
                // The limit is far above the 200 ms given to the server in the fixture, so a
                // silent client has time to receive the time-out answer.
                const std::string answer =
                    testing::read_until_close(fd, std::chrono::milliseconds(3000));
                ::close(fd);
                const auto parsed = testing::parse_answer(answer);
                const bool framed =
                    answer.find("\r\nConnection: close\r\n\r\n") != std::string::npos;
                if (!is_allowed_status(parsed.status) || !framed || !parsed.body.is_object()) {
                    ++bad;
                    // PrintToString escapes unprintable bytes, and the cuts at 120 and 200 keep a
                    // 70000-byte request out of the log.
                    ADD_FAILURE() << "request " << ::testing::PrintToString(request.substr(0, 120))
                                  << " answered "
                                  << ::testing::PrintToString(answer.substr(0, 200));
                }
            }
        });
    }
    // The workers hold a reference to `bad` and use the fixture, so all must finish before the
    // count is read and the test returns.
    for (auto& client : clients) client.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(health_status(), 200);
}

TEST_F(Reliability, ClientsThatVanishMidRequestLeaveTheServerAnswering) {
    // The connection breaks at three different points: in the body after 3 of 4194304 bytes,
    // inside the request line, and before the blank line that ends the head.
    for (const char* partial :
         {"POST /api/v1/tasks HTTP/1.1\r\nContent-Length: 4194304\r\n\r\nabc", "GET /api/v1/",
          "POST /api/v1/tasks HTTP/1.1\r\nContent-Length: 10\r\n"}) {
        for (int i = 0; i < 10; ++i) {
            const int fd = testing::connect_loopback(m_port);
            testing::send_bytes(fd, partial);
            ::close(fd);  // gone without reading the answer
        }
    }
    EXPECT_EQ(health_status(), 200);
}

TEST(RequestHeadFuzz, RandomBytesNeverBreakTheParsers) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 200);
    std::uniform_int_distribution<int> byte(0, 255);
    // The last letters are the UTF-8 bytes of é and of U+3000. They are picked one byte at a time,
    // so the sequences are usually broken.
    const std::string alphabet = " \t\r\n:+-0123456789GETPOSTBearer\xc3\xa9\xe3\x80\x80/?";
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int size = length(random);
        for (int i = 0; i < size; ++i) {
            // Even rounds use any byte value; odd rounds stay within the alphabet, which gets past
            // the first checks more often.
            text += round % 2 == 0 ? static_cast<char>(byte(random)) : alphabet[letter(random)];
        }
        const auto head = parse_request_head(text);
        // Rejecting the text is a valid outcome; only an accepted head must have a method and a
        // target.
        if (head) {
            EXPECT_FALSE(head->method.empty());
            EXPECT_FALSE(head->target.empty());
        }
        (void)parse_content_length(text);
        (void)bearer_matches(text, kToken);
        (void)activity_events("POST", text, json::object());
    }
}

TEST_F(Reliability, SixtyFourClientsCreatingFiftyTasksEachStoreEveryTaskOnce) {
    constexpr int kClients = 64;
    constexpr int kTasksEach = 50;
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        // `client` is captured by value because the loop variable changes while the threads run.
        clients.emplace_back([this, client, &failures] {
            for (int n = 0; n < kTasksEach; ++n) {
                // Titles such as "c3-17" are unique across all clients, which makes a lost or
                // doubled task recognisable later.
                const std::string body =
                    R"({"title":"c)" + std::to_string(client) + "-" + std::to_string(n) + "\"}";
                const auto answer = testing::parse_answer(testing::round_trip(
                    m_port, testing::request_text("POST", "/api/v1/tasks", kToken, body)));
                if (answer.status != 201) ++failures;
            }
        });
    }
    for (auto& client : clients) client.join();
    EXPECT_EQ(failures.load(), 0);

    const auto listed = testing::parse_answer(
        testing::round_trip(m_port, testing::request_text("GET", "/api/v1/tasks", kToken)));
    ASSERT_EQ(listed.status, 200);
    const json& tasks = listed.body["data"];
    ASSERT_EQ(tasks.size(), static_cast<std::size_t>(kClients * kTasksEach));
    // The count alone would miss one task lost and another stored twice: the list would still hold
    // 64 * 50 = 3200 entries, but only 3199 different titles.
    std::set<std::string> titles;
    std::set<std::string> ids;
    for (const json& task : tasks) {
        titles.insert(task["title"].get<std::string>());
        ids.insert(task["id"].get<std::string>());
    }
    EXPECT_EQ(titles.size(), static_cast<std::size_t>(kClients * kTasksEach));
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kClients * kTasksEach));
    EXPECT_EQ(health_status(), 200);
}

}  // namespace
}  // namespace orvane
