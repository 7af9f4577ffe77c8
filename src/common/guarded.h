// Shared state behind a mutex that remembers when a holder left by an exception (poisoning).
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "common/result.h"

namespace orvane {

// Every user of a poisoned Guarded fails with its message ("db lock poisoned", ...).
template <typename T>
class Guarded {
  public:
    class Lock {
      public:
        Lock(Lock&& other) noexcept
            : m_owner(std::exchange(other.m_owner, nullptr)),
              m_lock(std::move(other.m_lock)),
              m_exceptions(other.m_exceptions) {}
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        Lock& operator=(Lock&&) = delete;
        ~Lock() {
            // Leaving the locked section by an exception may leave the value half-changed.
            if (m_owner != nullptr && std::uncaught_exceptions() > m_exceptions) {
                m_owner->m_poisoned.store(true, std::memory_order_release);
            }
        }
        T& operator*() const { return m_owner->m_value; }
        T* operator->() const { return &m_owner->m_value; }

      private:
        friend class Guarded;
        explicit Lock(Guarded& owner)
            : m_owner(&owner), m_lock(owner.m_mutex), m_exceptions(std::uncaught_exceptions()) {}
        Guarded* m_owner;
        std::unique_lock<std::mutex> m_lock;
        int m_exceptions;
    };

    template <typename... Args>
    explicit Guarded(std::string poison_message, Args&&... args)
        : m_poison_message(std::move(poison_message)), m_value(std::forward<Args>(args)...) {}

    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    // Blocks until the value is free; fails with the poison message once poisoned.
    Result<Lock> lock() {
        Lock lock(*this);
        if (m_poisoned.load(std::memory_order_acquire)) {
            return fail(ErrorKind::lock_poisoned, m_poison_message);
        }
        return Result<Lock>(std::move(lock));
    }

    // Never waits for the holder: readers that work beside it ask this first.
    bool poisoned() const { return m_poisoned.load(std::memory_order_acquire); }

    // Marks the value unusable, as a holder ending abnormally does; used by tests and by
    // holders that detect a broken invariant without throwing.
    void poison() {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_poisoned.store(true, std::memory_order_release);
    }

    const std::string& poison_message() const { return m_poison_message; }

  private:
    mutable std::mutex m_mutex;
    std::atomic<bool> m_poisoned = false;
    std::string m_poison_message;
    T m_value;
};

}  // namespace orvane
