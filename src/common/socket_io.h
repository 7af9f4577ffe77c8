// Owning file descriptors and the few socket calls the local API and its client make, with EINTR
// handled and SIGPIPE never raised (MSG_NOSIGNAL).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

namespace orvane {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1);

  private:
    int m_fd = -1;
};

// The system's text for an errno value.
std::string errno_text(int error);

// Blocking mode with receive and send time-outs per operation; failures are ignored.
void make_blocking_with_timeouts(int fd, std::chrono::milliseconds timeout);

// One recv, retried on EINTR. Returns the byte count (0 at the peer's end) or -1 with errno set.
ssize_t receive_some(int fd, char* buffer, std::size_t capacity);

// Sends every byte unless an error (a time-out included) stops it; returns false then, with errno
// set by the failed send.
bool send_all(int fd, std::string_view bytes);

// As receive_some and send_all, but never past `deadline`: each system call waits at most
// `per_call` and never beyond the deadline; once it has passed they fail with errno EAGAIN, as a
// time-out does.
using SocketDeadline = std::chrono::steady_clock::time_point;
ssize_t receive_some_before(int fd, char* buffer, std::size_t capacity, SocketDeadline deadline,
                            std::chrono::milliseconds per_call);
bool send_all_before(int fd, std::string_view bytes, SocketDeadline deadline,
                     std::chrono::milliseconds per_call);

// Ends our side of the exchange: sends FIN, then reads and drops what the peer still sends for
// at most `linger`, so unread request bytes do not turn the close into a reset that could
// destroy the answer before the peer has read it.
void close_after_answer(UniqueFd fd, std::chrono::milliseconds linger);

}  // namespace orvane
