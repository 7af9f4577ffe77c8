// Bounded whole-file reads and whole-or-nothing file replacement over POSIX descriptors.
#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <system_error>

#include "common/socket_io.h"

namespace orvane {

namespace {

namespace fs = std::filesystem;

// Reads files into memory up to a byte limit, and replaces files by writing a sibling file and
// renaming it into place. A replacement runs in a fixed order: pick the real target, write and
// close the temporary file, flush it to disk, rename it, then flush the folder that records the
// new name. Failures come back as values carrying the system's error text, and a step that fails
// before the rename also removes the temporary file.
Status sync_folder(const fs::path& folder) {
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return fail(errno_text(errno));
    // Some file systems cannot sync a folder; the rename itself has happened then.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) return fail(errno_text(errno));
    return {};
}

// A name beside the target that no other writer of this process or another one picks.
fs::path temporary_name_for(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                       "-" + std::to_string(counter.fetch_add(1));
    // The temporary file shares the target's folder because rename cannot move a file across file
    // systems.
    return target.parent_path() / name;
}

}  // namespace

Result<std::string> read_fd_bounded(int fd, std::size_t max_bytes) {
    std::string text;
    struct stat info {};
    // A regular file says its size, so the text is read into room made once.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        if (size > max_bytes) {
            return fail(ErrorKind::invalid_input,
                        "larger than " + std::to_string(max_bytes) + " bytes");
        }
        text.reserve(size + 1);
    }
    char piece[65536];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(errno_text(errno));
        if (got == 0) return text;
        // The text held never exceeds max_bytes, so the subtraction cannot wrap. With a limit of
        // 100 and 90 bytes held, a piece of 10 is accepted and one of 11 is refused. This check
        // also covers pipes and files that grow after fstat.
        if (static_cast<std::size_t>(got) > max_bytes - text.size()) {
            return fail(ErrorKind::invalid_input,
                        "larger than " + std::to_string(max_bytes) + " bytes");
        }
        text.append(piece, static_cast<std::size_t>(got));
    }
}

Result<std::string> read_file_bounded(const fs::path& path, std::size_t max_bytes) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) return fail(errno_text(errno));
    return read_fd_bounded(fd.get(), max_bytes);
}

Status write_all_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return fail(errno_text(errno));
        // A short write leaves the unsent tail in the view, and the next pass continues from
        // there.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Status commit_temporary_file(const fs::path& temporary, const fs::path& target) {
    auto remove_temporary = [&] {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    };
    {
        // The data must reach the disk before the rename; otherwise a crash could leave the new
        // name pointing at incomplete content.
        UniqueFd fd(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.valid() || ::fsync(fd.get()) != 0) {
            // Removing the file can overwrite errno, so the cause is saved first.
            const int cause = errno;
            remove_temporary();
            return fail(errno_text(cause));
        }
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int cause = errno;
        remove_temporary();
        return fail(errno_text(cause));
    }
    return sync_folder(target.parent_path());
}

Status replace_file(const fs::path& target, std::string_view bytes, mode_t new_mode) {
    fs::path path = target;
    std::error_code error;
    // Renaming over a link would replace the link itself, so the path is resolved first and the
    // temporary file is created beside the real file.
    if (fs::is_symlink(path, error)) {
        const fs::path resolved = fs::canonical(path, error);
        if (!error) path = resolved;
    }
    std::optional<mode_t> kept_mode;
    struct stat existing {};
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    if (::stat(path.c_str(), &existing) == 0) kept_mode = existing.st_mode & 07777;

    const fs::path temporary = temporary_name_for(path);
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_mode));
    if (!fd.valid()) return fail(errno_text(errno));
    Status written = write_all_fd(fd.get(), bytes);
    // The umask filters the mode given to open, so an existing file's exact bits are set
    // explicitly.
    if (written && kept_mode && ::fchmod(fd.get(), *kept_mode) != 0) {
        written = fail(errno_text(errno));
    }
    // Releasing the descriptor first stops the destructor from closing it twice. Close can report
    // a delayed write error, which counts only if no earlier step failed.
    if (::close(fd.release()) != 0 && written) written = fail(errno_text(errno));
    if (!written) {
        fs::remove(temporary, error);
        return written;
    }
    return commit_temporary_file(temporary, path);
}

}  // namespace orvane
