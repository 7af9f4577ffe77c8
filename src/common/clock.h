// The current time behind an interface, so the store and the shell can be run against a fixed
// clock.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

namespace orvane {

// An instant in UTC with nanosecond resolution.
using SysTime = std::chrono::sys_time<std::chrono::nanoseconds>;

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
    void advance(std::chrono::nanoseconds by);

  private:
    mutable std::mutex m_mutex;
    SysTime m_now;
};

// One shared system clock for the whole process.
std::shared_ptr<const Clock> system_clock();

}  // namespace orvane
