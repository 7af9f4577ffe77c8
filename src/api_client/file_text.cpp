// Whole-file reads as UTF-8 text over POSIX descriptors.
#include "api_client/file_text.h"

#include "common/file_io.h"
#include "common/unicode_text.h"

namespace orvane {

namespace {

// Both readers hand their bounded read's result through this check, which passes a read error on
// unchanged and turns text that is not UTF-8 into a failure.
Result<std::string> utf8_only(Result<std::string> text) {
    // The result is tested first because a failed read holds no string to dereference.
    if (text && !is_valid_utf8(*text)) return fail("stream did not contain valid UTF-8");
    return text;
}

}  // namespace

Result<std::string> read_utf8_fd(int fd, std::size_t max_bytes) {
    return utf8_only(read_fd_bounded(fd, max_bytes));
}

Result<std::string> read_utf8_file(const std::filesystem::path& path, std::size_t max_bytes) {
    return utf8_only(read_file_bounded(path, max_bytes));
}

}  // namespace orvane
