// A growable block of bytes written through a cursor: room is made in large steps and is never
// initialised before it is written, so receiving or laying out megabytes costs one store per
// byte, not a clearing pass and a copy at every step of growth.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

namespace orvane {

class ByteBuffer {
  public:
    ByteBuffer() = default;
    ByteBuffer(ByteBuffer&& other) noexcept
        : m_data(std::move(other.m_data)),
          m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* data() const { return m_data.get(); }
    std::string_view view() const { return {m_data.get(), m_size}; }

    // Room for at least `count` more bytes after the end, to be written and then committed.
    char* room(std::size_t count) {
        if (m_capacity - m_size < count) grow(m_size + count);
        return m_data.get() + m_size;
    }
    void commit(std::size_t count) { m_size += count; }
    // Makes room for `total` bytes in all, so that appending up to it never moves them.
    void reserve(std::size_t total) {
        if (total > m_capacity) grow_exactly(total);
    }

    void append(std::string_view bytes) {
        if (bytes.empty()) return;
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        m_size += bytes.size();
    }
    void push_back(char c) {
        *room(1) = c;
        ++m_size;
    }
    void append_repeated(char c, std::size_t count) {
        std::memset(room(count), c, count);
        m_size += count;
    }

    // Cuts the bytes after the first `size`; the room stays for the next use.
    void truncate(std::size_t size) { m_size = std::min(m_size, size); }
    void clear() { m_size = 0; }

  private:
    struct Free {
        void operator()(char* bytes) const { std::free(bytes); }
    };

    void grow(std::size_t needed) { grow_exactly(std::max(needed, m_capacity * 2)); }
    void grow_exactly(std::size_t capacity) {
        // realloc moves a large block by remapping its pages rather than copying them.
        auto* grown = static_cast<char*>(std::realloc(m_data.get(), capacity));
        if (grown == nullptr) throw std::bad_alloc();
        static_cast<void>(m_data.release());
        m_data.reset(grown);
        m_capacity = capacity;
    }

    std::unique_ptr<char, Free> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace orvane
