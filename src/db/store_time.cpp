// Day arithmetic on stored instants.
#include "db/store_time.h"

#include "common/time_format.h"

namespace orvane {

std::optional<std::string> datetime_plus_delta(std::string_view text) {
    auto parsed = parse_rfc3339(text);
    if (!parsed) return std::nullopt;
    // Only the text's own offset is used, never a zone, so 23:30+02:00 becomes 23:30+02:00 on the
    // next date.
    return format_rfc3339(parsed->instant + std::chrono::seconds{86400}, parsed->offset);
}

std::optional<std::string> shift_datetime_days(const std::optional<std::string>& text,
                                               std::int64_t days, const LocalZone& zone) {
    if (!text) return std::nullopt;
    auto instant = parse_instant(*text);
    if (!instant) return std::nullopt;

    LocalTime local = to_local(zone, *instant);
    // Floor rounds towards the past, so the time of day split off below stays non-negative even
    // for dates before 1970.
    auto date = std::chrono::floor<std::chrono::days>(local);
    auto wall_clock = local - date;
    LocalTime shifted = date + std::chrono::days{days} + wall_clock;

    LocalResolution resolved = resolve_local(zone, shifted);
    if (resolved.kind == LocalResolution::Kind::skipped) {
        // With clocks going from 02:00 to 03:00, 02:30 the day before plus one day lands here and
        // gives 03:30.
        return store_timestamp(*instant + std::chrono::days{days});
    }
    return store_timestamp(resolved.earliest);
}

}  // namespace orvane
