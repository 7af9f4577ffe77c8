// Text forms of instants and dates: RFC 3339, "%Y-%m-%d", the store's time-stamp form, logical
// dates.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/local_zone.h"

namespace orvane {

// An RFC 3339 date-time as read: the instant and the offset it was written with ("Z" reads as 0).
struct Rfc3339 {
    SysTime instant;
    std::chrono::seconds offset;
};

// Any RFC 3339 date-time: a fraction of any length or none (digits past the ninth are dropped),
// "Z" or a signed hours:minutes offset; "T" may also be "t" or a blank, "Z" also "z".
std::optional<Rfc3339> parse_rfc3339(std::string_view text);
std::optional<SysTime> parse_instant(std::string_view text);

// The instant at the given offset: date, "T", time, the shortest exact fraction of 3, 6 or 9 digits
// (none on a whole second), then the offset as "+hh:mm" or "-hh:mm" (never "Z").
std::string format_rfc3339(SysTime instant, std::chrono::seconds offset);

// The store's time-stamp form: format_rfc3339 in UTC, ending in "+00:00". Texts of this form
// order by time when compared as text.
std::string store_timestamp(SysTime instant);

// The instant in local time with the zone's offset at that instant.
std::string format_local_rfc3339(SysTime instant, const LocalZone& zone);

// "%Y-%m-%d": four-digit year, two-digit month and day.
std::string format_date(std::chrono::year_month_day date);
// Strict "%Y-%m-%d" of a real calendar date; anything else gives nothing.
std::optional<std::chrono::year_month_day> parse_date(std::string_view text);

// The local calendar date of an instant, as "%Y-%m-%d".
std::string local_date_text(SysTime instant, const LocalZone& zone);

// The logical date of an instant: the local calendar date of the instant `rollover_hour` × 3600
// elapsed seconds earlier.
std::chrono::year_month_day logical_day(SysTime instant, unsigned rollover_hour,
                                        const LocalZone& zone);
std::string logical_date(SysTime instant, unsigned rollover_hour, const LocalZone& zone);

// The instant at which logical day `day` ends: where local calendar day `day` + 1 begins, plus
// `rollover_hour` × 3600 s. The same rule as logical_day, so logical_day(end) is the next day and
// every earlier instant of the day still belongs to `day`, on daylight-saving days too.
SysTime logical_day_end(std::chrono::year_month_day day, unsigned rollover_hour,
                        const LocalZone& zone);

}  // namespace orvane
