// Moving stored instants on by days: a deferral by exactly 24 hours, a recurring task's next copy
// by calendar days at the same local wall-clock time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/local_zone.h"

namespace orvane {

// The instant 86 400 s later, written with the offset the text had ("Z" comes back as "+00:00");
// nothing when the text is not RFC 3339.
std::optional<std::string> datetime_plus_delta(std::string_view text);

// The same local wall-clock time `days` calendar days later, in the store's time-stamp form. In the
// repeated hour of a clock change the earlier instant is taken; in a skipped hour the instant plus
// `days` × 86 400 s. Nothing when there is no text or it is not RFC 3339.
std::optional<std::string> shift_datetime_days(const std::optional<std::string>& text,
                                               std::int64_t days, const LocalZone& zone);

}  // namespace orvane
