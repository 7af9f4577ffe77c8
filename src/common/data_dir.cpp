// Data directory resolution shared by every mode of the executable.
#include "common/data_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "config/identity.h"

namespace orvane {

EnvLookup process_env() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr || *value == '\0') return std::nullopt;
        return std::string(value);
    };
}

std::optional<std::filesystem::path> app_data_dir(const EnvLookup& env) {
    if (auto appdata = env("APPDATA")) return std::filesystem::path(*appdata) / kIdentifier;
    if (auto xdg = env("XDG_DATA_HOME")) return std::filesystem::path(*xdg) / kIdentifier;
    if (auto home = env("HOME")) {
        return std::filesystem::path(*home) / ".local" / "share" / kIdentifier;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> client_data_dir(const EnvLookup& env) {
    if (auto dir = env("ORVANE_DATA_DIR")) return std::filesystem::path(*dir);
    return app_data_dir(env);
}

// Creates the directory with its missing parents; the directory itself is the owner's alone. An
// existing one that belongs to this user is narrowed to the owner (an older build or a copy may
// have left it open to others); one that belongs to someone else is left as it is.
Status create_private_dir(const std::filesystem::path& dir) {
    std::error_code error;
    if (std::filesystem::is_directory(dir, error)) {
        struct stat info {};
        if (::stat(dir.c_str(), &info) == 0 && info.st_uid == ::geteuid() &&
            (info.st_mode & 077) != 0 && ::chmod(dir.c_str(), info.st_mode & 0700) != 0) {
            return fail(std::string("restrict to owner: ") + std::strerror(errno));
        }
        return {};
    }
    if (dir.has_parent_path() && dir.parent_path() != dir) {
        std::filesystem::create_directories(dir.parent_path(), error);
        if (error) return fail(error.message());
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    if (!std::filesystem::is_directory(dir, error)) {
        return fail(std::make_error_code(std::errc::not_a_directory).message());
    }
    return {};
}

}  // namespace orvane
