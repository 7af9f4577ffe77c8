// Parsers and formatters for instants and dates, and the logical day under the rollover hour.
#include "common/time_format.h"

#include <cstdio>

namespace orvane {

namespace {

using namespace std::chrono;

// Reads exactly `count` decimal digits at `pos`.
std::optional<int> read_digits(std::string_view text, std::size_t pos, std::size_t count) {
    // The bounds check comes first, so short text yields none instead of an out-of-range read.
    // Signs and spaces are refused because only the characters 0 to 9 pass.
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<year_month_day> read_date(std::string_view text) {
    auto y = read_digits(text, 0, 4);
    auto m = read_digits(text, 5, 2);
    auto d = read_digits(text, 8, 2);
    // The digit reads are tested first; their success proves the text is long enough for indexes 4
    // and 7.
    if (!y || !m || !d || text[4] != '-' || text[7] != '-') return std::nullopt;
    year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    // Rejects dates that fit the pattern but not the calendar, such as month 13 or 30 February.
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string two_digits(long long value) {
    // Room for any long long, so no value can be cut short.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02lld", value);
    return buffer;
}

}  // namespace

std::optional<Rfc3339> parse_rfc3339(std::string_view text) {
    // Date, separator and time take 19 characters, and the zone needs at least one more. This also
    // makes the fixed indexes below valid.
    if (text.size() < 20) return std::nullopt;
    auto date = read_date(text.substr(0, 10));
    if (!date) return std::nullopt;
    char separator = text[10];
    if (separator != 'T' && separator != 't' && separator != ' ') return std::nullopt;
    auto hh = read_digits(text, 11, 2);
    auto mm = read_digits(text, 14, 2);
    auto ss = read_digits(text, 17, 2);
    if (!hh || !mm || !ss || text[13] != ':' || text[16] != ':') return std::nullopt;
    // A leap second (60) reads as the first instant of the next minute.
    if (*hh > 23 || *mm > 59 || *ss > 60) return std::nullopt;

    std::size_t pos = 19;
    long long nanos = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Digits after the ninth are skipped but still counted, so a long fraction is cut to
            // nanoseconds and cannot overflow.
            if (digits < 9) nanos = nanos * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        // Scales a short fraction up to nanoseconds: ".5" reads as 5 and is multiplied by ten
        // eight times, giving 500000000.
        for (std::size_t i = digits; i < 9; ++i) nanos *= 10;
    }

    seconds offset{0};
    if (pos >= text.size()) return std::nullopt;
    char sign = text[pos];
    if (sign == 'Z' || sign == 'z') {
        ++pos;
    } else if (sign == '+' || sign == '-') {
        auto oh = read_digits(text, pos + 1, 2);
        auto om = read_digits(text, pos + 4, 2);
        // The minutes were read from beyond the colon's position, so checking them first keeps the
        // index in range.
        if (!oh || !om || text[pos + 3] != ':' || *oh > 23 || *om > 59) return std::nullopt;
        offset = hours{*oh} + minutes{*om};
        if (sign == '-') offset = -offset;
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything left after the zone makes the whole text invalid.
    if (pos != text.size()) return std::nullopt;

    // The written time is local to its offset, so the offset is subtracted to reach UTC: 12:00 at
    // +02:00 becomes 10:00. Second 60 carries over by plain addition, even into the next day.
    auto local = sys_days{*date}.time_since_epoch() + hours{*hh} + minutes{*mm} + seconds{*ss};
    SysTime instant{duration_cast<WideNanoseconds>(local - offset) + nanoseconds{nanos}};
    return Rfc3339{instant, offset};
}

std::optional<SysTime> parse_instant(std::string_view text) {
    auto parsed = parse_rfc3339(text);
    if (!parsed) return std::nullopt;
    return parsed->instant;
}

std::string format_rfc3339(SysTime instant, seconds offset) {
    SysTime shifted = instant + offset;
    // Floor keeps the time of day non-negative before the epoch: one second before it falls on the
    // previous day at 23:59:59.
    auto day_point = floor<days>(shifted);
    auto since_midnight = shifted - day_point;
    hh_mm_ss<nanoseconds> clock{duration_cast<nanoseconds>(since_midnight)};

    std::string text = format_date(year_month_day{day_point});
    text += 'T';
    text += two_digits(clock.hours().count()) + ":" + two_digits(clock.minutes().count()) + ":" +
            two_digits(clock.seconds().count());

    long long nanos = clock.subseconds().count();
    // The fraction uses the shortest of three widths that loses nothing, and is left out when
    // zero. 120000000 prints as ".120", 1000 as ".000001" and 1500 as ".000001500".
    if (nanos != 0) {
        char buffer[32];
        if (nanos % 1000000 == 0) {
            std::snprintf(buffer, sizeof buffer, ".%03lld", nanos / 1000000);
        } else if (nanos % 1000 == 0) {
            std::snprintf(buffer, sizeof buffer, ".%06lld", nanos / 1000);
        } else {
            std::snprintf(buffer, sizeof buffer, ".%09lld", nanos);
        }
        text += buffer;
    }

    long long total_minutes = duration_cast<minutes>(offset).count();
    text += total_minutes < 0 ? '-' : '+';
    // The sign is already written, so the division works on the magnitude: -210 minutes prints as
    // "-03:30".
    if (total_minutes < 0) total_minutes = -total_minutes;
    text += two_digits(total_minutes / 60) + ":" + two_digits(total_minutes % 60);
    return text;
}

// UTC is written as "+00:00", not "Z", because the offset passes through the common formatter.
std::string store_timestamp(SysTime instant) { return format_rfc3339(instant, seconds{0}); }

std::string format_local_rfc3339(SysTime instant, const LocalZone& zone) {
    // The offset is looked up for this very instant, so times on either side of a clock change
    // print with different offsets.
    return format_rfc3339(instant, zone.offset_at(floor<seconds>(instant)));
}

std::string format_date(year_month_day date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

std::optional<year_month_day> parse_date(std::string_view text) {
    // read_date ignores characters after the tenth, so the exact length is enforced here.
    if (text.size() != 10) return std::nullopt;
    return read_date(text);
}

std::string local_date_text(SysTime instant, const LocalZone& zone) {
    return format_date(local_date(zone, instant));
}

year_month_day logical_day(SysTime instant, unsigned rollover_hour, const LocalZone& zone) {
    // Moving the instant back lets the calendar date change at the rollover hour. With a rollover
    // of 4, 03:59 becomes 23:59 of the previous day, while 04:00 becomes midnight of the same day.
    return local_date(zone, instant - hours{rollover_hour});
}

std::string logical_date(SysTime instant, unsigned rollover_hour, const LocalZone& zone) {
    return format_date(logical_day(instant, rollover_hour, zone));
}

SysTime logical_day_end(year_month_day day, unsigned rollover_hour, const LocalZone& zone) {
    // The day is added on the local calendar, not as 24 hours to an instant, because a day with a
    // clock change can last 23 or 25 hours.
    LocalTime next_midnight{sys_days{day}.time_since_epoch() + days{1}};
    // A repeated midnight begins at its first occurrence; a skipped one where the gap ends.
    SysTime next_day_begins = resolve_local(zone, next_midnight).earliest;
    // The result is exclusive: it is the first instant of the next logical day. The hours are
    // elapsed time, matching the subtraction in logical_day; changing only one of the two would
    // make them disagree when clocks change between midnight and the rollover.
    return next_day_begins + hours{rollover_hour};
}

}  // namespace orvane
