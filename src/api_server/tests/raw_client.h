// Test helpers: a raw TCP client that sends exact bytes and reads until the server closes, and
// a recorder of emitted events; the suites' temporary directory comes along.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace orvane::testing {

// Connects to 127.0.0.1:port; -1 when that fails.
inline int connect_loopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline void send_bytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// Everything the server sends until it closes, or until `limit` passes.
inline std::string read_until_close(
    int fd, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[8192];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd watch{fd, POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
}

enum class HalfClose { no, yes };

// One exchange: sends the bytes (then half-closes when asked) and returns all that came back.
inline std::string round_trip(std::uint16_t port, std::string_view bytes,
                              HalfClose half_close = HalfClose::no) {
    const int fd = connect_loopback(port);
    if (fd < 0) return "connect failed";
    send_bytes(fd, bytes);
    if (half_close == HalfClose::yes) ::shutdown(fd, SHUT_WR);
    std::string answer = read_until_close(fd);
    ::close(fd);
    return answer;
}

// The exact answer text the server must write for a status and compact body.
inline std::string answer_text(int status, std::string_view reason, std::string_view body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

inline std::string bad_request_body(std::string_view message) {
    return R"({"error":{"code":"BAD_REQUEST","message":")" + std::string(message) +
           R"("},"ok":false})";
}

struct ParsedAnswer {
    int status = 0;
    nlohmann::json body;
};

// Status and JSON body of an answer text; status 0 when it is not one.
inline ParsedAnswer parse_answer(const std::string& text) {
    ParsedAnswer parsed;
    if (!text.starts_with("HTTP/1.1 ") || text.size() < 12) return parsed;
    parsed.status = std::stoi(text.substr(9, 3));
    const std::size_t blank = text.find("\r\n\r\n");
    if (blank != std::string::npos) {
        parsed.body = nlohmann::json::parse(text.substr(blank + 4), nullptr, false);
    }
    return parsed;
}

// A request with the bearer token and a body of its own length.
inline std::string request_text(std::string_view method, std::string_view target,
                                std::string_view token, std::string_view body = {}) {
    std::string text = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
    text += "Host: 127.0.0.1\r\nAuthorization: Bearer " + std::string(token) + "\r\n";
    if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\r\n";
    text += body;
    return text;
}

// Records events in the order they were sent, from any thread.
class EventLog {
  public:
    void add(std::string name, nlohmann::json payload) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.emplace_back(std::move(name), std::move(payload));
    }
    std::vector<std::pair<std::string, nlohmann::json>> events() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_events;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [name, payload] : events()) out.push_back(name);
        return out;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, nlohmann::json>> m_events;
};

}  // namespace orvane::testing
