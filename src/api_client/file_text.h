// Whole-file reads of the client modes as UTF-8 text, with the system's text for a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/result.h"

namespace orvane {

// Reads to the end; text that is not UTF-8 fails with "stream did not contain valid UTF-8", and
// more than `max_bytes` with "larger than {N} bytes" of kind invalid_input before the rest is read.
Result<std::string> read_utf8_fd(int fd, std::size_t max_bytes = SIZE_MAX);
Result<std::string> read_utf8_file(const std::filesystem::path& path,
                                   std::size_t max_bytes = SIZE_MAX);

}  // namespace orvane
