// Whole-file reads of the client modes, with the system's text for a failure.
#pragma once

#include <filesystem>
#include <string>

#include "common/result.h"

namespace orvane {

// Reads the descriptor to its end.
Result<std::string> read_whole_fd(int fd);
Result<std::string> read_whole_file(const std::filesystem::path& path);
// As read_whole_file, but the content must be UTF-8 ("stream did not contain valid UTF-8").
Result<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace orvane
