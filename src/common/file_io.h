// Whole-file reads with a size bound, and writes that replace a file whole or not at all.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvane {

// Reads the descriptor to its end. More than `max_bytes` ends the read with "larger than {N}
// bytes" (kind invalid_input) before more than one piece past the bound is held.
Result<std::string> read_fd_bounded(int fd, std::size_t max_bytes);
// The same for a file; errors are the system's text ("No such file or directory").
Result<std::string> read_file_bounded(const std::filesystem::path& path, std::size_t max_bytes);

// Writes every byte, retrying short writes and EINTR.
Status write_all_fd(int fd, std::string_view bytes);

// Puts a finished temporary file in place of `target`: syncs it, renames it over `target` and
// syncs the folder, so that after a crash `target` holds either its old content or the new one
// in full. On failure the temporary file is removed and `target` is left as it was.
Status commit_temporary_file(const std::filesystem::path& temporary,
                             const std::filesystem::path& target);

// Writes `bytes` to a new temporary file beside `target` and commits it in place of `target`.
// An existing file keeps its permission bits; a new one gets `new_mode` under the umask. A
// symbolic link is followed, so the file it names is replaced and the link stays.
Status replace_file(const std::filesystem::path& target, std::string_view bytes,
                    mode_t new_mode = 0644);

}  // namespace orvane
