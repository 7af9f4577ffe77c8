// Socket calls of the local API and its client.
#include "common/socket_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace orvane {

void UniqueFd::reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
}

std::string errno_text(int error) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return std::string(text);
}

namespace {

void set_timeout(int fd, int option, std::chrono::microseconds timeout) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000000);
    value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000000);
    ::setsockopt(fd, SOL_SOCKET, option, &value, sizeof value);
}

// What one call may wait: the per-call limit cut to the time left; nothing once it has passed.
std::optional<std::chrono::microseconds> wait_before(SocketDeadline deadline,
                                                     std::chrono::milliseconds per_call) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    return std::min<std::chrono::microseconds>(left, per_call);
}

}  // namespace

void make_blocking_with_timeouts(int fd, std::chrono::milliseconds timeout) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    set_timeout(fd, SO_RCVTIMEO, timeout);
    set_timeout(fd, SO_SNDTIMEO, timeout);
}

ssize_t receive_some_before(int fd, char* buffer, std::size_t capacity, SocketDeadline deadline,
                            std::chrono::milliseconds per_call) {
    const auto wait = wait_before(deadline, per_call);
    if (!wait) {
        errno = EAGAIN;
        return -1;
    }
    set_timeout(fd, SO_RCVTIMEO, *wait);
    return receive_some(fd, buffer, capacity);
}

ssize_t receive_some(int fd, char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, capacity, 0);
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

namespace {

// Sends every byte; `before_each` runs ahead of each send and may stop the loop (with errno set).
template <typename BeforeEach>
bool send_each(int fd, std::string_view bytes, BeforeEach before_each) {
    while (!bytes.empty()) {
        if (!before_each()) return false;
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

bool send_all(int fd, std::string_view bytes) {
    return send_each(fd, bytes, [] { return true; });
}

bool send_all_before(int fd, std::string_view bytes, SocketDeadline deadline,
                     std::chrono::milliseconds per_call) {
    return send_each(fd, bytes, [&] {
        const auto wait = wait_before(deadline, per_call);
        if (!wait) {
            errno = EAGAIN;
            return false;
        }
        set_timeout(fd, SO_SNDTIMEO, *wait);
        return true;
    });
}

void close_after_answer(UniqueFd fd, std::chrono::milliseconds linger) {
    if (!fd.valid()) return;
    ::shutdown(fd.get(), SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + linger;
    char sink[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd watch{fd.get(), POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t got = ::recv(fd.get(), sink, sizeof sink, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
    }
}

}  // namespace orvane
