// The instance lock of the data directory and the show request of a second start.
#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "common/data_dir.h"

namespace orvane {

namespace {

// A start of 0 with a length of 0 covers the file from its first byte to its end, however long it
// is, so two processes conflict even over an empty file.
flock whole_file_lock(short type) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

InstanceClaim unavailable(std::string error) {
    InstanceClaim claim;
    claim.error = std::move(error);
    return claim;
}

}  // namespace

InstanceClaim claim_instance(const std::filesystem::path& data_dir) {
    if (auto made = create_private_dir(data_dir); !made) {
        return unavailable("create app data dir: " + made.error());
    }
    const std::filesystem::path path = data_dir / kInstanceLockName;
    // O_NOFOLLOW makes the open fail when the lock name is a symbolic link, and O_CLOEXEC keeps
    // the descriptor out of programs started later.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) return unavailable("open " + path.string() + ": " + errno_text(errno));
    // The holder may end between the two calls; then the lock is simply tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        flock wanted = whole_file_lock(F_WRLCK);
        if (::fcntl(fd.get(), F_SETLK, &wanted) == 0) {
            InstanceClaim claim;
            claim.role = InstanceRole::first;
            // The descriptor has to stay open with the claim: closing it drops the record lock.
            claim.lock = std::move(fd);
            return claim;
        }
        // POSIX allows either code for a lock held elsewhere; other codes are real failures.
        if (errno != EAGAIN && errno != EACCES) {
            return unavailable("lock " + path.string() + ": " + errno_text(errno));
        }
        flock held = whole_file_lock(F_WRLCK);
        if (::fcntl(fd.get(), F_GETLK, &held) != 0) {
            return unavailable("lock " + path.string() + ": " + errno_text(errno));
        }
        // F_GETLK writes F_UNLCK when nothing conflicts any more; otherwise it fills in the
        // holder's pid.
        if (held.l_type == F_UNLCK) continue;
        InstanceClaim claim;
        claim.role = InstanceRole::already_running;
        claim.holder = held.l_pid;
        return claim;
    }
    return unavailable("lock " + path.string() + ": taken and released over and over");
}

std::optional<std::string> ask_to_show_main_window(pid_t holder) {
    // To kill(), 0 means the caller's own process group and -1 nearly all processes, so only a
    // positive pid may pass.
    if (holder <= 0) return "the running instance cannot be named";
    if (::kill(holder, kShowMainWindowSignal) != 0) return errno_text(errno);
    return std::nullopt;
}

}  // namespace orvane
