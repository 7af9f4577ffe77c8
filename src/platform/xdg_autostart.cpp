// The XDG autostart entry: written to a temporary name in the same directory and renamed, so a
// session starting meanwhile reads either the old entry or the whole new one.
#include "platform/xdg_autostart.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "common/try.h"
#include "common/unicode_text.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// Turns start at login on and off by writing, removing and looking for one desktop entry file.
// Enabling, disabling and querying each work out the file's path afresh from the environment, so
// the object keeps only what its constructor was given and the disk alone tells whether the entry
// exists. Enabling builds the whole text before it touches the disk, then goes through a temporary
// file. Failures come back as text that the caller's operation prefixes with its own name.
std::string system_error_text(int error) { return std::generic_category().message(error); }

// Desktop entry values are UTF-8 without control characters.
bool fits_a_value(std::string_view text) {
    if (!is_valid_utf8(text)) return false;
    for (unsigned char c : text) {
        // The byte is unsigned so that UTF-8 bytes from 0x80 up do not compare as negative and
        // fail this test. A newline let through here would end the value and start another line of
        // the entry.
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// One write may take fewer bytes than offered, so the written part is cut off the front and the
// rest offered again until nothing is left.
Status write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            // A signal came before any byte was taken; the text is unchanged, so the same bytes
            // are tried again.
            if (errno == EINTR) continue;
            return fail(system_error_text(errno));
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

XdgAutostart::XdgAutostart(EnvLookup env, std::string executable, std::string entry_name,
                           std::string display_name)
    : m_env(std::move(env)),
      m_executable(std::move(executable)),
      m_entry_name(std::move(entry_name)),
      m_display_name(std::move(display_name)) {}

Result<fs::path> XdgAutostart::entry_path() const {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    if (auto config = m_env("XDG_CONFIG_HOME"); config && fs::path(*config).is_absolute()) {
        return fs::path(*config) / "autostart" / m_entry_name;
    }
    if (auto home = m_env("HOME")) return fs::path(*home) / ".config" / "autostart" / m_entry_name;
    return fail("no configuration directory: neither XDG_CONFIG_HOME nor HOME is set");
}

Status XdgAutostart::enable() {
    auto path = entry_path();
    if (!path) return fail("enable start at login: " + path.error());
    auto text = autostart_entry_text(m_executable, m_display_name);
    if (!text) return fail("enable start at login: " + text.error());

    std::error_code error;
    // Directories that already exist are no error here.
    fs::create_directories(path->parent_path(), error);
    if (error) return fail("enable start at login: " + error.message());

    // The leading dot and the random suffix keep the half-written file from ending in the entry's
    // own name. It shares the directory because a rename cannot cross file systems.
    std::string temporary = (path->parent_path() / ("." + m_entry_name + ".XXXXXX")).string();
    // The X's are replaced in place, so from here on the string holds the real name that the
    // rename and the unlink need.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fail("enable start at login: " + system_error_text(errno));
    Status written = write_all(fd, *text);
    // Readable by the session's autostart reader, which runs as the same user.
    if (written && ::fchmod(fd, 0644) != 0) written = fail(system_error_text(errno));
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (written && ::fsync(fd) != 0) written = fail(system_error_text(errno));
    // Closed even after an earlier failure, so the descriptor does not leak; the earlier error is
    // the one kept.
    if (::close(fd) != 0 && written) written = fail(system_error_text(errno));
    if (written && ::rename(temporary.c_str(), path->c_str()) != 0) {
        written = fail(system_error_text(errno));
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return fail("enable start at login: " + written.error());
    }
    return {};
}

Status XdgAutostart::disable() {
    auto path = entry_path();
    if (!path) return fail("disable start at login: " + path.error());
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) {
        return fail("disable start at login: " + system_error_text(errno));
    }
    return {};
}

Result<bool> XdgAutostart::is_enabled() {
    auto path = entry_path();
    if (!path) return fail("start at login: " + path.error());
    std::error_code error;
    // Only the presence of a regular file counts; its content is not read. A missing file or
    // directory is the answer false, not an error.
    const bool exists = fs::is_regular_file(*path, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        return fail("start at login: " + error.message());
    }
    return exists;
}

Result<std::string> current_executable_path() {
    std::error_code error;
    // The kernel's link to the running program, so the result depends on neither argv[0] nor the
    // working directory.
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    if (error) return fail("executable path: " + error.message());
    return path.string();
}

Result<std::string> desktop_exec_argument(std::string_view argument) {
    if (!fits_a_value(argument)) {
        return fail("the path cannot be written in a desktop entry: " + utf8_lossy(argument));
    }
    // The quoting rule first...
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';  // field codes start with "%"
        quoted += c;
    }
    quoted += '"';
    // ...then the string value's own escape, which the reader undoes first.
    std::string value;
    // For the argument /a$b the first pass gives "/a\$b" and this one "/a\\$b", both with the
    // quotes. One backslash in the argument ends up as four.
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

Result<std::string> autostart_entry_text(std::string_view executable,
                                         std::string_view display_name) {
    if (!fs::path(executable).is_absolute()) {
        return fail("the executable path is not absolute: " + utf8_lossy(executable));
    }
    ORVANE_TRY(exec, desktop_exec_argument(executable));
    if (!fits_a_value(display_name)) return fail("the entry name cannot be written");
    std::string name;
    // The name is a plain string, not a command line, so it needs neither quotes nor a doubled
    // "%", only the string escape.
    for (char c : display_name) {
        if (c == '\\') name += '\\';
        name += c;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           name +
           "\n"
           "Exec=" +
           exec +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace orvane
