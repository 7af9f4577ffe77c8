// The local time zone behind an interface: the system's zone, or a named IANA zone for tests.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "common/clock.h"
#include "common/result.h"

namespace orvane {

using LocalTime = std::chrono::local_time<WideNanoseconds>;

class LocalZone {
  public:
    virtual ~LocalZone() = default;
    // The zone's offset from UTC in force at the instant.
    virtual std::chrono::seconds offset_at(std::chrono::sys_seconds instant) const = 0;
};

// How a local wall-clock time maps onto instants.
struct LocalResolution {
    enum class Kind {
        unique,     // exactly one instant
        ambiguous,  // the repeated hour when clocks go back: `earliest` and `latest` differ
        skipped,    // the hour skipped when clocks go forward: no instant has this wall-clock time
    };
    Kind kind = Kind::unique;
    SysTime earliest{};  // unique/ambiguous: the (first) instant; skipped: the first instant after
                         // the gap
    SysTime
        latest{};  // unique: same as earliest; ambiguous: the later instant; skipped: as earliest
};

// The wall-clock time of an instant in the zone.
LocalTime to_local(const LocalZone& zone, SysTime instant);

// The local calendar date of an instant.
std::chrono::year_month_day local_date(const LocalZone& zone, SysTime instant);

// The instants that a local wall-clock time denotes.
LocalResolution resolve_local(const LocalZone& zone, LocalTime local);

// The operating system's zone at the moment of each call (localtime_r, following TZ).
std::shared_ptr<const LocalZone> system_local_zone();

// An IANA zone from the system's zoneinfo, such as "Europe/Berlin".
Result<std::shared_ptr<const LocalZone>> named_local_zone(const std::string& name);

}  // namespace orvane
