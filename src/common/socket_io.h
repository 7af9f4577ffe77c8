// Owning file descriptors and the few socket calls the local API and its client make, with EINTR
// handled and SIGPIPE never raised (MSG_NOSIGNAL).
#pragma once

#include <sys/types.h>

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

// One recv, retried on EINTR. Returns the byte count (0 at the peer's end) or -1 with errno set.
ssize_t receive_some(int fd, char* buffer, std::size_t capacity);

// Sends every byte unless an error (a time-out included) stops it; returns false then, with errno
// set by the failed send.
bool send_all(int fd, std::string_view bytes);

}  // namespace orvane
