// Matches the inodes of listening TCP sockets against the socket descriptors of one process.
#include "common/listener_owner.h"

#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "common/socket_io.h"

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

// The same inodes from the kernel's socket diagnostics over netlink, asking for listening TCP
// sockets only. Reading /proc/net/tcp walks every bucket of the established-connection table
// as well, which costs milliseconds on a busy machine; the listeners alone are a short list.
// None when the interface is not available, so the caller falls back to the tables.
std::optional<std::set<unsigned long long>> listening_inodes_by_netlink(std::uint16_t port) {
    UniqueFd socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!socket.valid()) return std::nullopt;
    // The kernel answers at once; a time limit only guards against waiting for ever.
    timeval limit{1, 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::set<unsigned long long> inodes;
    std::uint32_t sequence = 0;
    for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
        struct {
            nlmsghdr header;
            inet_diag_req_v2 request;
        } message{};
        message.header.nlmsg_len = sizeof message;
        message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
        message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        message.header.nlmsg_seq = ++sequence;
        message.request.sdiag_family = family;
        message.request.sdiag_protocol = IPPROTO_TCP;
        message.request.idiag_states = 1u << TCP_LISTEN;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        ssize_t sent = 0;
        do {
            sent = ::sendto(socket.get(), &message, sizeof message, 0,
                            reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
        } while (sent < 0 && errno == EINTR);
        if (sent != static_cast<ssize_t>(sizeof message)) return std::nullopt;

        alignas(nlmsghdr) char buffer[16384];
        for (bool done = false; !done;) {
            sockaddr_nl sender{};
            socklen_t sender_length = sizeof sender;
            ssize_t got = 0;
            do {
                got = ::recvfrom(socket.get(), buffer, sizeof buffer, 0,
                                 reinterpret_cast<sockaddr*>(&sender), &sender_length);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) return std::nullopt;
            // Only the kernel's own answers count.
            if (sender.nl_pid != 0) continue;
            auto length = static_cast<unsigned>(got);
            for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, length);
                 header = NLMSG_NEXT(header, length)) {
                if (header->nlmsg_seq != sequence) continue;
                if (header->nlmsg_type == NLMSG_DONE) {
                    done = true;
                    break;
                }
                if (header->nlmsg_type == NLMSG_ERROR) return std::nullopt;
                if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                    header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                    continue;
                }
                const auto* entry = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
                if (entry->idiag_state == TCP_LISTEN && ntohs(entry->id.idiag_sport) == port &&
                    entry->idiag_inode != 0) {
                    inodes.insert(entry->idiag_inode);
                }
            }
        }
    }
    return inodes;
}

constexpr std::string_view kSocketPrefix = "socket:[";

// The inode of a descriptor's link target "socket:[N]"; none for any other target.
std::optional<unsigned long long> socket_inode(std::string_view link) {
    if (link.size() <= kSocketPrefix.size() + 1 ||
        link.substr(0, kSocketPrefix.size()) != kSocketPrefix || link.back() != ']') {
        return std::nullopt;
    }
    const std::string_view digits =
        link.substr(kSocketPrefix.size(), link.size() - kSocketPrefix.size() - 1);
    unsigned long long inode = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), inode);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return inode;
}

// The descriptor of the process that is a socket with one of the inodes ("socket:[N]"), and
// that inode.
std::optional<std::pair<std::string, unsigned long long>> held_socket(
    const std::filesystem::path& fd_dir, const std::set<unsigned long long>& inodes) {
    DIR* dir = ::opendir(fd_dir.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::pair<std::string, unsigned long long>> found;
    while (!found) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        if (entry->d_name[0] == '.') continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target - 1);
        if (length <= 0) continue;
        const auto inode = socket_inode(std::string_view(target, static_cast<std::size_t>(length)));
        if (inode && inodes.count(*inode) != 0) found.emplace(entry->d_name, *inode);
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::optional<ListenerProof> find_process_listener(std::uint32_t pid, std::uint16_t port,
                                                   const std::filesystem::path& proc_root) {
    if (pid == 0 || port == 0) return std::nullopt;
    std::set<unsigned long long> inodes;
    std::optional<std::set<unsigned long long>> from_kernel;
    if (proc_root == "/proc") from_kernel = listening_inodes_by_netlink(port);
    if (from_kernel) {
        inodes = std::move(*from_kernel);
    } else {
        collect_listening_inodes(proc_root / "net" / "tcp", port, inodes);
        collect_listening_inodes(proc_root / "net" / "tcp6", port, inodes);
    }
    if (inodes.empty()) return std::nullopt;
    auto held = held_socket(proc_root / std::to_string(pid) / "fd", inodes);
    if (!held) return std::nullopt;
    return ListenerProof{pid, port, std::move(held->first), held->second};
}

bool process_listens_on_port(std::uint32_t pid, std::uint16_t port,
                             const std::filesystem::path& proc_root) {
    return find_process_listener(pid, port, proc_root).has_value();
}

bool process_still_holds_listener(const ListenerProof& proof,
                                  const std::filesystem::path& proc_root) {
    if (proof.pid == 0 || proof.descriptor.empty()) return false;
    const std::filesystem::path link =
        proc_root / std::to_string(proof.pid) / "fd" / proof.descriptor;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) return false;
    return socket_inode(std::string_view(target, static_cast<std::size_t>(length))) == proof.inode;
}

}  // namespace orvane
