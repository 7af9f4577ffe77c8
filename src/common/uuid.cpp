// Random identifiers drawn from the kernel's random source through a pool of its bytes, refilled
// in blocks: an id costs no system call of its own, so a batch of ten thousand tasks does not make
// tens of thousands of them.
#include "common/uuid.h"

#include <pthread.h>
#include <sys/random.h>
#include <uuid/uuid.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace orvane {

namespace {

constexpr std::size_t kIdBytes = 16;
// 256 ids per refill.
constexpr std::size_t kPoolBytes = 4096;

// The bytes not yet handed out lie at [used, kPoolBytes); every byte goes into one id only and is
// wiped as it is taken.
struct RandomPool {
    std::mutex mutex;
    std::array<unsigned char, kPoolBytes> bytes{};
    std::size_t used = kPoolBytes;
};

RandomPool& random_pool() {
    static RandomPool pool;
    static std::once_flag fork_guard;
    // A child of fork would hand out the same bytes as its parent: it starts with an empty pool.
    // The lock is held across the fork, so the child never inherits it taken.
    std::call_once(fork_guard, [] {
        pthread_atfork([] { random_pool().mutex.lock(); }, [] { random_pool().mutex.unlock(); },
                       [] {
                           RandomPool& child = random_pool();
                           std::memset(child.bytes.data(), 0, child.bytes.size());
                           child.used = kPoolBytes;
                           child.mutex.unlock();
                       });
    });
    return pool;
}

// Fills the whole block from the kernel's source.
bool fill_from_kernel(unsigned char* block, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::getrandom(block + filled, size - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

void random_id_bytes(unsigned char (&out)[kIdBytes]) {
    RandomPool& pool = random_pool();
    {
        std::lock_guard<std::mutex> guard(pool.mutex);
        if (pool.used == kPoolBytes && fill_from_kernel(pool.bytes.data(), kPoolBytes)) {
            pool.used = 0;
        }
        if (pool.used + kIdBytes <= kPoolBytes) {
            unsigned char* taken = pool.bytes.data() + pool.used;
            std::memcpy(out, taken, kIdBytes);
            std::memset(taken, 0, kIdBytes);
            pool.used += kIdBytes;
            return;
        }
    }
    // Without the kernel's source (a system without getrandom) libuuid finds another.
    uuid_generate_random(out);
}

}  // namespace

std::string new_uuid_v4() {
    unsigned char bytes[kIdBytes];
    random_id_bytes(bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < kIdBytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

std::string new_token_hex() {
    std::string token;
    token.reserve(32);
    for (char c : new_uuid_v4()) {
        if (c != '-') token.push_back(c);
    }
    return token;
}

}  // namespace orvane
