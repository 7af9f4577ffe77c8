// Whether a given process is the one listening on a local TCP port, from the kernel's own view
// (its socket diagnostics, or /proc/net/tcp and /proc/net/tcp6, and the process's open
// descriptors).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

// True when the process `pid` is alive and holds a socket listening on TCP `port` (IPv4 or IPv6,
// any local address). Anything that cannot be confirmed, such as a process of another user whose
// descriptors cannot be read, counts as false. `proc_root` is where the proc file system is
// mounted; tests hand in a directory of their own, whose tables are then read in place of the
// kernel's socket diagnostics.
bool process_listens_on_port(std::uint32_t pid, std::uint16_t port,
                             const std::filesystem::path& proc_root = "/proc");

// What that check found: the process, the port, the descriptor of the process that holds the
// listening socket and the socket's inode.
struct ListenerProof {
    std::uint32_t pid = 0;
    std::uint16_t port = 0;
    std::string descriptor;
    unsigned long long inode = 0;
};

// The same check, keeping what it found; none where process_listens_on_port is false.
std::optional<ListenerProof> find_process_listener(
    std::uint32_t pid, std::uint16_t port, const std::filesystem::path& proc_root = "/proc");

// Whether the process still holds, under the same descriptor, the socket that was found
// listening: one look at one descriptor instead of the kernel's listener tables and every
// descriptor of the process. A socket keeps its inode while it is open, and a listening socket
// listens until it is closed; a process that ended, or closed or replaced that descriptor, no
// longer holds it.
bool process_still_holds_listener(const ListenerProof& proof,
                                  const std::filesystem::path& proc_root = "/proc");

}  // namespace orvane
