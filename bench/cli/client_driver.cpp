// A lean driver for the client benchmarks, so that what it measures is the application's and the
// clients' time rather than its own:
//   client_driver route <data dir> <path> <runs>
//       GET <path> from the local API named by <data dir>/api.json, one connection a request as the
//       clients make them; prints the median and 90th percentile in ms and the answer's bytes.
//   client_driver mcp <calls> <command> [<argument>...]
//       starts <command> (an MCP server such as `orvane mcp`) and times <calls> sequential
//       list_tasks calls, each written once the previous reply line has arrived; replies are
//       checked by their ending, never parsed.
//   client_driver mcp-standin <reply file>
//       an MCP server that answers every request line at once with the file's bytes (one line),
//       which shows the driver's own share of a call.
// Each prints one JSON object on standard output.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/api_discovery.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double quantile(std::vector<double> times, double q) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))];
}

[[noreturn]] void die(const std::string& message) { bench::die("client_driver", message); }

std::string read_file(const std::string& path) { return bench::read_file("client_driver", path); }

std::string discovery_field(const std::string& text, const std::string& key) {
    return bench::discovery_field("client_driver", text, key);
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

int route(const std::string& data_dir, const std::string& path, int runs) {
    const std::string discovery = read_file(data_dir + "/api.json");
    const int port = std::atoi(discovery_field(discovery, "port").c_str());
    const std::string token = discovery_field(discovery, "token");
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nAuthorization: Bearer " + token + "\r\nConnection: close\r\n\r\n";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    std::vector<char> buffer(1 << 20);
    std::vector<double> times;
    std::size_t bytes = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            die("connect: " + std::string(std::strerror(errno)));
        if (!write_all(fd, request.data(), request.size())) die("write request");
        bytes = 0;
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) die("read answer");
            if (got == 0) break;
            bytes += static_cast<std::size_t>(got);
        }
        ::close(fd);
        times.push_back(ms_since(start));
    }
    std::printf("{\"runs\":%d,\"bytes\":%zu,\"medianMs\":%.3f,\"p90Ms\":%.3f}\n", runs, bytes,
                quantile(times, 0.5), quantile(times, 0.9));
    return 0;
}

// Reads one line from `fd` into `line` (without its line feed), keeping what follows in `rest`.
bool read_line(int fd, std::string& rest, std::string& line, std::vector<char>& buffer) {
    for (;;) {
        const std::size_t feed = rest.find('\n');
        if (feed != std::string::npos) {
            line.assign(rest, 0, feed);
            rest.erase(0, feed + 1);
            return true;
        }
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        rest.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

// Reads reply lines through a fixed buffer without keeping them: only a line's size and its last
// bytes are kept, so a reply of megabytes costs the driver no copy.
class ReplyReader {
  public:
    explicit ReplyReader(int fd) : m_fd(fd), m_buffer(1 << 20) {}

    // The next line's size (without its line feed) and ending; false at the end of the stream.
    bool next(std::size_t& size, std::string& ending) {
        size = 0;
        ending.clear();
        for (;;) {
            if (m_start == m_end) {
                const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) return false;
                m_start = 0;
                m_end = static_cast<std::size_t>(got);
            }
            const char* begin = m_buffer.data() + m_start;
            const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', m_end - m_start));
            const std::size_t taken =
                feed ? static_cast<std::size_t>(feed - begin) : m_end - m_start;
            size += taken;
            // Only the last bytes are kept: a piece longer than that replaces them whole.
            if (taken >= kEnding) {
                ending.assign(begin + taken - kEnding, kEnding);
            } else {
                ending.append(begin, taken);
                if (ending.size() > kEnding) ending.erase(0, ending.size() - kEnding);
            }
            m_start += taken;
            if (feed) {
                ++m_start;
                return true;
            }
        }
    }

  private:
    static constexpr std::size_t kEnding = 32;
    int m_fd;
    std::vector<char> m_buffer;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
};

int mcp(int calls, char** command) {
    int to_server[2];
    int from_server[2];
    if (::pipe(to_server) != 0 || ::pipe(from_server) != 0) die("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_server[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_server[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_server[1]);
    posix_spawn_file_actions_addclose(&actions, from_server[0]);
    pid_t child = 0;
    if (posix_spawnp(&child, command[0], &actions, nullptr, command, environ) != 0)
        die(std::string("cannot start ") + command[0]);
    ::close(to_server[0]);
    ::close(from_server[1]);
    const int out = to_server[1];
    ReplyReader replies(from_server[0]);

    std::size_t size = 0;
    std::string ending;
    const std::string initialize = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})"
                                   "\n";
    if (!write_all(out, initialize.data(), initialize.size()) || !replies.next(size, ending))
        die("no answer to initialize");

    std::vector<double> times;
    int failed = 0;
    std::size_t bytes = 0;
    const auto all = Clock::now();
    for (int id = 1; id <= calls; ++id) {
        const std::string call =
            R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
            R"(,"method":"tools/call","params":{"name":"list_tasks","arguments":{}}})"
            "\n";
        const auto start = Clock::now();
        if (!write_all(out, call.data(), call.size()) || !replies.next(size, ending))
            die("the server ended");
        times.push_back(ms_since(start));
        bytes = size + 1;
        if (!ending.ends_with("\"isError\":false}}")) ++failed;
    }
    const double total = ms_since(all);
    ::close(out);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::printf(
        "{\"calls\":%d,\"failed\":%d,\"replyBytes\":%zu,\"meanMs\":%.3f,\"medianMs\":%.3f,"
        "\"p90Ms\":%.3f}\n",
        calls, failed, bytes, total / calls, quantile(times, 0.5), quantile(times, 0.9));
    return failed == 0 ? 0 : 1;
}

int mcp_standin(const std::string& reply_file) {
    // The same room in the pipe as the application's MCP server asks for, so that what this
    // shows is the driver's and the pipe's share of a call as the server meets them.
    static_cast<void>(::fcntl(1, F_SETPIPE_SZ, 1 << 20));
    std::string reply = read_file(reply_file);
    if (reply.empty() || reply.back() != '\n') reply.push_back('\n');
    const std::string initialized = R"({"id":0,"jsonrpc":"2.0","result":{}})"
                                    "\n";
    std::vector<char> buffer(1 << 16);
    std::string rest;
    std::string line;
    while (read_line(0, rest, line, buffer)) {
        const std::string& answer =
            line.find("\"initialize\"") != std::string::npos ? initialized : reply;
        if (!write_all(1, answer.data(), answer.size())) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "route" && argc == 5) return route(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "mcp" && argc >= 4) return mcp(std::atoi(argv[2]), argv + 3);
    if (mode == "mcp-standin" && argc == 3) return mcp_standin(argv[2]);
    std::cerr << "usage: client_driver route <data dir> <path> <runs>\n"
                 "       client_driver mcp <calls> <command> [<argument>...]\n"
                 "       client_driver mcp-standin <reply file>\n";
    return 2;
}
