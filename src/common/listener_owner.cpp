// Matches the inodes of listening TCP sockets against the socket descriptors of one process.
#include "common/listener_owner.h"

#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace orvane {

namespace {

constexpr const char* kListenState = "0A";

// The inodes of the sockets in a /proc/net/tcp{,6} table that listen on the port. A line reads
// "sl local_address rem_address st tx_queue:rx_queue tr:when retrnsmt uid timeout inode ...",
// with the local address as "HEXADDR:HEXPORT".
void collect_listening_inodes(const std::filesystem::path& table, std::uint16_t port,
                              std::set<unsigned long long>& inodes) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long long inode = 0;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
              timeout >> inode)) {
            continue;
        }
        if (state != kListenState || inode == 0) continue;
        const std::size_t colon = local.rfind(':');
        if (colon == std::string::npos) continue;
        const char* first = local.data() + colon + 1;
        const char* last = local.data() + local.size();
        unsigned local_port = 0;
        const auto [end, error] = std::from_chars(first, last, local_port, 16);
        if (error == std::errc() && end == last && local_port == port) inodes.insert(inode);
    }
}

// Whether one of the process's descriptors is a socket with one of the inodes ("socket:[N]").
bool holds_socket(const std::filesystem::path& fd_dir, const std::set<unsigned long long>& inodes) {
    DIR* dir = ::opendir(fd_dir.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        if (entry->d_name[0] == '.') continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target - 1);
        if (length <= 0) continue;
        const std::string_view link(target, static_cast<std::size_t>(length));
        constexpr std::string_view kPrefix = "socket:[";
        if (link.size() <= kPrefix.size() + 1 || link.substr(0, kPrefix.size()) != kPrefix ||
            link.back() != ']') {
            continue;
        }
        const std::string_view digits =
            link.substr(kPrefix.size(), link.size() - kPrefix.size() - 1);
        unsigned long long inode = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), inode);
        found = error == std::errc() && end == digits.data() + digits.size() &&
                inodes.count(inode) != 0;
    }
    ::closedir(dir);
    return found;
}

}  // namespace

bool process_listens_on_port(std::uint32_t pid, std::uint16_t port,
                             const std::filesystem::path& proc_root) {
    if (pid == 0 || port == 0) return false;
    std::set<unsigned long long> inodes;
    collect_listening_inodes(proc_root / "net" / "tcp", port, inodes);
    collect_listening_inodes(proc_root / "net" / "tcp6", port, inodes);
    if (inodes.empty()) return false;
    return holds_socket(proc_root / std::to_string(pid) / "fd", inodes);
}

}  // namespace orvane
