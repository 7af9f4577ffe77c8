// Anonymous memory file, dynamic loader and entry look-up for the embedded desktop object.
#include "desktop_loader/desktop_loader.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/socket_io.h"

namespace orvane {

namespace {

std::string dl_error_text() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

Result<void> write_all(int fd, std::span<const unsigned char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected("write: " + errno_text(errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

// The path of the memory file as the loader records it. Through this process's own pid rather
// than /proc/self, so that helper processes reading the loaded object by its recorded name
// (a sanitizer's symbolizer) reach this file and not their own descriptor table.
std::string memory_file_path(int fd) {
    std::string by_pid = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    if (::access(by_pid.c_str(), R_OK) == 0) return by_pid;
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

Result<DesktopEntry> load_desktop_image(std::span<const unsigned char> image) {
    if (image.empty()) return tl::unexpected(std::string("image: the desktop object is empty"));
    UniqueFd fd(::memfd_create("orvane-desktop", MFD_CLOEXEC));
    if (fd.get() < 0) return tl::unexpected("memfd_create: " + errno_text(errno));
    if (auto written = write_all(fd.get(), image); !written) return tl::unexpected(written.error());
    void* handle = ::dlopen(memory_file_path(fd.get()).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return tl::unexpected("dlopen: " + dl_error_text());
    dlerror();
    void* entry = ::dlsym(handle, kDesktopEntrySymbol);
    if (entry == nullptr) {
        std::string error = "dlsym " + std::string(kDesktopEntrySymbol) + ": " + dl_error_text();
        ::dlclose(handle);
        return tl::unexpected(std::move(error));
    }
    // The handle and the descriptor are kept: the object runs until the process ends.
    (void)fd.release();
    return reinterpret_cast<DesktopEntry>(entry);
}

}  // namespace orvane
