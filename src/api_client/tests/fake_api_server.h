// A loopback stand-in for the application's local API in tests: it records the exact request
// bytes and answers each connection with the next canned reply.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

// "HTTP/1.1 {status} X" with the JSON content type, a content length and the body.
std::string http_answer(int status, const std::string& body);
// The API's success envelope {"data":...,"ok":true} with the given status.
std::string ok_answer(const nlohmann::json& data, int status = 200);
// The API's error envelope.
std::string error_answer(int status, const std::string& code, const std::string& message);

// The method and target of a raw request, and its body.
struct SeenRequest {
    std::string line;  // "POST /api/v1/tasks"
    std::string body;
};

inline SeenRequest parse_request(const std::string& raw) {
    SeenRequest seen;
    const std::size_t line_end = raw.find("\r\n");
    const std::string line = raw.substr(0, line_end);
    seen.line = line.substr(0, line.rfind(" HTTP/1.1"));
    const std::size_t head_end = raw.find("\r\n\r\n");
    if (head_end != std::string::npos) seen.body = raw.substr(head_end + 4);
    return seen;
}

class FakeApiServer {
  public:
    FakeApiServer();
    ~FakeApiServer();
    FakeApiServer(const FakeApiServer&) = delete;
    FakeApiServer& operator=(const FakeApiServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // Writes api.json naming this server into `dir`.
    void write_discovery(const std::filesystem::path& dir,
                         const std::string& token = "tok-123") const;

    // Raw bytes for the next connection; without a queued reply a connection gets `ok_answer({})`.
    void reply(std::string raw);
    // The next connection gets no answer for `silence`, then the raw bytes.
    void reply_after(std::chrono::milliseconds silence, std::string raw);
    // The requests received so far, head and body as sent.
    std::vector<std::string> requests() const;
    std::string last_request() const;

  private:
    void serve();

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    struct Reply {
        std::chrono::milliseconds silence{0};
        std::string raw;
    };
    std::deque<Reply> m_replies;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}  // namespace orvane::testing
