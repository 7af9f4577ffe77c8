// Whether a given process is the one listening on a local TCP port, from the kernel's own view
// (its socket diagnostics, or /proc/net/tcp and /proc/net/tcp6, and the process's open
// descriptors).
#pragma once

#include <cstdint>
#include <filesystem>

namespace orvane {

// True when the process `pid` is alive and holds a socket listening on TCP `port` (IPv4 or IPv6,
// any local address). Anything that cannot be confirmed, such as a process of another user whose
// descriptors cannot be read, counts as false. `proc_root` is where the proc file system is
// mounted; tests hand in a directory of their own, whose tables are then read in place of the
// kernel's socket diagnostics.
bool process_listens_on_port(std::uint32_t pid, std::uint16_t port,
                             const std::filesystem::path& proc_root = "/proc");

}  // namespace orvane
