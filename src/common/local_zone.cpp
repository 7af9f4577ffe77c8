// Local zone backends and the wall-clock arithmetic shared by both.
#include "common/local_zone.h"

#include <date/tz.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace orvane {

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

// Converts between instants and local wall-clock times using one question, the zone's UTC offset
// at an instant. Two backends answer it, one from the C library and one from the date library, and
// the conversion functions see only the LocalZone interface. Going to local time adds the offset;
// going back tries nearby offsets and keeps those the zone confirms, since a wall-clock time can
// match one instant, two or none.
class SystemZone final : public LocalZone {
  public:
    seconds offset_at(sys_seconds instant) const override {
        std::time_t t = static_cast<std::time_t>(instant.time_since_epoch().count());
        std::tm parts{};
        tzset();  // follow a TZ that changed since the last call
        if (localtime_r(&t, &parts) == nullptr) return seconds{0};
        return seconds{parts.tm_gmtoff};
    }
};

class NamedZone final : public LocalZone {
  public:
    explicit NamedZone(const date::time_zone* zone) : m_zone(zone) {}
    seconds offset_at(sys_seconds instant) const override {
        return m_zone->get_info(instant).offset;
    }

  private:
    // Not owned: the zone belongs to the date library's database.
    const date::time_zone* m_zone;
};

// Rounds towards the past, so half a second before the epoch becomes -1 rather than 0.
sys_seconds floor_seconds(SysTime instant) { return std::chrono::floor<seconds>(instant); }

}  // namespace

LocalTime to_local(const LocalZone& zone, SysTime instant) {
    auto offset = zone.offset_at(floor_seconds(instant));
    return LocalTime{instant.time_since_epoch() + offset};
}

std::chrono::year_month_day local_date(const LocalZone& zone, SysTime instant) {
    auto local = to_local(zone, instant);
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(local)};
}

LocalResolution resolve_local(const LocalZone& zone, LocalTime local) {
    // Offsets around the wall-clock time; zones change offset at most once within a day in
    // practice.
    SysTime as_utc{local.time_since_epoch()};
    auto probe = floor_seconds(as_utc);
    // Reading the local time as UTC misses the true instant by the offset, which is less than a
    // day, so these probes lie on either side of it.
    const seconds before = zone.offset_at(probe - std::chrono::days{1});
    const seconds after = zone.offset_at(probe + std::chrono::days{1});
    std::vector<seconds> offsets{before, zone.offset_at(probe), after};

    std::vector<SysTime> matches;
    for (seconds offset : offsets) {
        SysTime candidate = as_utc - offset;
        // A candidate counts only if the zone really uses that offset there. When clocks go back
        // from +2h to +1h at 01:00 UTC, local 02:30 gives 00:30 and 01:30 UTC, and both pass.
        if (zone.offset_at(floor_seconds(candidate)) != offset) continue;
        if (std::find(matches.begin(), matches.end(), candidate) == matches.end()) {
            matches.push_back(candidate);
        }
    }
    std::sort(matches.begin(), matches.end());

    LocalResolution result;
    if (matches.size() == 1) {
        result.kind = LocalResolution::Kind::unique;
        result.earliest = result.latest = matches.front();
        return result;
    }
    if (matches.size() > 1) {
        result.kind = LocalResolution::Kind::ambiguous;
        result.earliest = matches.front();
        result.latest = matches.back();
        return result;
    }
    // Skipped: the zone's transition lies between the two readings; find its second by bisection.
    sys_seconds low = floor_seconds(as_utc - after);    // still on the offset before the gap
    sys_seconds high = floor_seconds(as_utc - before);  // already on the offset after it
    if (low > high) std::swap(low, high);
    // Bisection keeps low on the old offset and high past the change. For local 02:30 skipped by a
    // move from +1h to +2h at 01:00 UTC, the search starts with 00:30 and 01:30 UTC and ends with
    // high at 01:00.
    const seconds low_offset = zone.offset_at(low);
    while (high - low > seconds{1}) {
        sys_seconds middle = low + (high - low) / 2;
        if (zone.offset_at(middle) == low_offset) {
            low = middle;
        } else {
            high = middle;
        }
    }
    result.kind = LocalResolution::Kind::skipped;
    result.earliest = result.latest = SysTime{high};
    return result;
}

std::shared_ptr<const LocalZone> system_local_zone() {
    // The zone object holds no state, so all callers can share one instance.
    static const auto zone = std::make_shared<const SystemZone>();
    return zone;
}

Result<std::shared_ptr<const LocalZone>> named_local_zone(const std::string& name) {
    try {
        // The lookup throws for an unknown name; the handler turns that into an error value.
        const date::time_zone* zone = date::locate_zone(name);
        return std::shared_ptr<const LocalZone>(std::make_shared<const NamedZone>(zone));
    } catch (const std::exception& error) {
        return fail("time zone " + name + ": " + error.what());
    }
}

}  // namespace orvane
