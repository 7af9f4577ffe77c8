// The test stand-in for the local API.
#include "api_client/tests/fake_api_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "records/json_text.h"

namespace orvane::testing {

// Raw HTTP answers are built as strings, and one background thread hands them out over a loopback
// socket, one connection at a time. For each connection, serve() reads the request, records it and
// takes the front queued reply under m_mutex, then waits out the reply's silence, sends the bytes
// and closes. The test's thread queues replies and reads the recorded requests under the same
// mutex. A request is recorded before its answer is sent, so a client that has its answer can
// count on requests() holding it.
std::string http_answer(int status, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string ok_answer(const nlohmann::json& data, int status) {
    return http_answer(status, write_json_compact(nlohmann::json{{"data", data}, {"ok", true}}));
}

std::string error_answer(int status, const std::string& code, const std::string& message) {
    return http_answer(
        status, write_json_compact(nlohmann::json{{"error", {{"code", code}, {"message", message}}},
                                                  {"ok", false}}));
}

FakeApiServer::FakeApiServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is left at zero, so bind picks a free one; getsockname, which must come after it,
    // overwrites address with the port chosen.
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("fake server: cannot listen");
    }
    m_port = ntohs(address.sin_port);
    // Started last, because serve() uses m_listener at once. The socket already listens, so a
    // client may connect as soon as the constructor returns.
    m_thread = std::thread([this] { serve(); });
}

FakeApiServer::~FakeApiServer() {
    // The flag comes before the join and the close after it, as the thread still polls the
    // listener. A reply's silence under way is waited out first.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

void FakeApiServer::write_discovery(const std::filesystem::path& dir,
                                    const std::string& token) const {
    std::ofstream file(dir / "api.json", std::ios::binary);
    file << "{\n  \"host\": \"127.0.0.1\",\n  \"port\": " << m_port << ",\n  \"token\": \"" << token
         << "\",\n  \"pid\": " << ::getpid() << ",\n  \"version\": \"0.1.7\"\n}";
}

void FakeApiServer::reply(std::string raw) {
    reply_after(std::chrono::milliseconds(0), std::move(raw));
}

void FakeApiServer::reply_after(std::chrono::milliseconds silence, std::string raw) {
    std::lock_guard lock(m_mutex);
    m_replies.push_back({silence, std::move(raw)});
}

std::vector<std::string> FakeApiServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::string FakeApiServer::last_request() const {
    std::lock_guard lock(m_mutex);
    return m_requests.empty() ? std::string() : m_requests.back();
}

void FakeApiServer::serve() {
    while (!m_stop) {
        pollfd waiter{m_listener, POLLIN, 0};
        // The 20 ms limit lets an idle thread look at m_stop again.
        if (::poll(&waiter, 1, 20) <= 0) continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // The request: the head, then as many body bytes as its content length says.
        std::string request;
        // Stays at npos until the blank line has arrived, so the loop reads on while the length is
        // unknown.
        std::size_t expected = std::string::npos;
        char piece[4096];
        while (request.size() < expected) {
            const ssize_t got = ::recv(connection, piece, sizeof(piece), 0);
            if (got <= 0) break;
            request.append(piece, static_cast<std::size_t>(got));
            // The whole buffer is searched, since the blank line may be split between two reads.
            const std::size_t end = request.find("\r\n\r\n");
            if (end != std::string::npos && expected == std::string::npos) {
                std::size_t body_length = 0;
                const std::size_t header = request.find("Content-Length: ");
                // A match past the head belongs to the body and is ignored; without the header the
                // body counts as empty.
                if (header != std::string::npos && header < end) {
                    body_length = std::strtoul(request.c_str() + header + 16, nullptr, 10);
                }
                // With the blank line found at 100 and a content length of 12, reading ends at 100
                // + 4 + 12 = 116 bytes.
                expected = end + 4 + body_length;
            }
        }
        Reply answer;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            if (m_replies.empty()) {
                answer.raw = ok_answer(nlohmann::json::object());
            } else {
                answer = std::move(m_replies.front());
                m_replies.pop_front();
            }
        }
        // Slept outside the lock, so the test can still queue replies and read requests meanwhile.
        std::this_thread::sleep_for(answer.silence);
        std::string_view rest = answer.raw;
        while (!rest.empty()) {
            // MSG_NOSIGNAL turns a client that has hung up into an error return instead of a
            // SIGPIPE that would end the test process. A partial send continues with the rest.
            const ssize_t sent = ::send(connection, rest.data(), rest.size(), MSG_NOSIGNAL);
            if (sent <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(sent));
        }
        ::close(connection);
    }
}

}  // namespace orvane::testing
