// System and fixed clocks.
#include "common/clock.h"

namespace orvane {

// Supplies the current time from the system, or from a mutex-guarded instant that is set or
// advanced by hand.
SysTime SystemClock::now() const {
    return std::chrono::time_point_cast<WideNanoseconds>(std::chrono::system_clock::now());
}

FixedClock::FixedClock(SysTime start) : m_now(start) {}

SysTime FixedClock::now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

void FixedClock::set(SysTime instant) {
    std::lock_guard lock(m_mutex);
    m_now = instant;
}

void FixedClock::advance(WideNanoseconds by) {
    std::lock_guard lock(m_mutex);
    m_now += by;
}

std::shared_ptr<const Clock> system_clock() {
    // Initialisation of a local static is thread-safe, so concurrent first calls still share one
    // clock.
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

}  // namespace orvane
