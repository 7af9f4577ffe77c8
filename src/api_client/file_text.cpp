// Whole-file reads over POSIX descriptors.
#include "api_client/file_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/unicode_text.h"

namespace orvane {

Result<std::string> read_whole_fd(int fd) {
    std::string text;
    char piece[8192];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof(piece));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(std::strerror(errno));
        if (got == 0) return text;
        text.append(piece, static_cast<std::size_t>(got));
    }
}

Result<std::string> read_whole_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    auto text = read_whole_fd(fd);
    ::close(fd);
    return text;
}

Result<std::string> read_utf8_file(const std::filesystem::path& path) {
    auto text = read_whole_file(path);
    if (text && !is_valid_utf8(*text)) return fail("stream did not contain valid UTF-8");
    return text;
}

}  // namespace orvane
