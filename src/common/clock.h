// The current time behind an interface, so the store and the shell can be run against a fixed
// clock.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

namespace orvane {

// Nanoseconds counted in 128 bits. A 64-bit count ends in 1677 and 2262; this one holds every
// instant the RFC 3339 text form can write (years 1 to 9999, nine fraction digits) with room to
// spare for arithmetic on them, so no date is ever rewritten by a wrap-around.
using WideNanoseconds = std::chrono::duration<__int128, std::nano>;

// An instant in UTC with nanosecond resolution.
using SysTime = std::chrono::sys_time<WideNanoseconds>;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual SysTime now() const = 0;
};

// The operating system's wall clock.
class SystemClock final : public Clock {
  public:
    SysTime now() const override;
};

// A clock that reads the instant it was given until told otherwise; safe to share between threads.
class FixedClock final : public Clock {
  public:
    explicit FixedClock(SysTime start);
    SysTime now() const override;
    void set(SysTime instant);
    void advance(WideNanoseconds by);

  private:
    mutable std::mutex m_mutex;
    SysTime m_now;
};

// One shared system clock for the whole process.
std::shared_ptr<const Clock> system_clock();

}  // namespace orvane
