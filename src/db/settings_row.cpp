// The settings row: reading with defaults, normalising on save, the local API token and the store's
// rollover hour.
#include <cmath>

#include "common/time_format.h"
#include "common/try.h"
#include "common/uuid.h"
#include "db/database.h"
#include "db/text_rules.h"
#include "records/settings.h"

namespace orvane {

namespace {

// Stands in for a reminder title that is empty once trimmed.
constexpr std::string_view kDefaultReminderTitle = "定期休息提醒";

// Needs low <= high. A NaN fails both comparisons and would come back unchanged, so floating-point
// values go through finite_or first.
template <typename T>
T clamped(T value, T low, T high) {
    return value < low ? low : (value > high ? high : value);
}

// A non-finite number never reaches the stored record: it takes the field's default.
double finite_or(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// Brings a record into its allowed ranges in place. It runs on saving only, so a record that is
// read back is not corrected by it.
void normalize(Settings& settings) {
    const Settings defaults = settings_default();
    // 0.1 becomes 0.35 and 1.5 becomes 1.0, while infinity takes the default rather than the upper
    // limit.
    settings.opacity = clamped(finite_or(settings.opacity, defaults.opacity), 0.35, 1.0);
    settings.daily_capacity_min = clamped<std::int64_t>(settings.daily_capacity_min, 60, 720);
    // The same range as in rollover_hour(); the two must change together.
    settings.rollover_hour = clamped<std::int64_t>(settings.rollover_hour, 0, 6);
    // An unknown mode falls back to a known one instead of failing the save.
    if (settings.sort_mode != "smart" && settings.sort_mode != "manual") {
        settings.sort_mode = "smart";
    }
    if (settings.window_mode != "panel" && settings.window_mode != "capsule") {
        settings.window_mode = "panel";
    }
    for (PeriodicReminder& reminder : settings.periodic_reminders) {
        // An interval of 1 becomes 5 and one of 1000 becomes 480.
        reminder.interval_min = clamped<std::int64_t>(reminder.interval_min, 5, 480);
        std::string title(trim_white_space(reminder.title));
        reminder.title = title.empty() ? std::string(kDefaultReminderTitle) : std::move(title);
    }
    settings.capsule_opacity = finite_or(settings.capsule_opacity, defaults.capsule_opacity);
}

}  // namespace

// Only a missing row gives the defaults. A NULL value, a value of another type or text that does
// not parse is an error, so a damaged record is not silently taken for a new store.
Result<Settings> Database::get_settings() const {
    auto query = sql::Statement::prepare(m_connection,
                                         "SELECT value FROM settings WHERE key = 'app_settings'");
    if (!query) return fail(step_error("read settings", query.error()));
    auto row = query->step();
    if (!row) return fail(step_error("read settings", row.error()));
    if (!*row) return settings_default();
    auto text = query->text(0);
    if (!text) return fail(step_error("read settings", text.error()));
    auto settings = deserialize_settings(*text);
    if (!settings) return fail(step_error("parse settings", settings.error()));
    return settings;
}

// Returns the record as normalised, which may differ from the one passed in; callers should go on
// with the returned one.
Result<Settings> Database::save_settings(Settings settings) {
    normalize(settings);
    std::string text = settings_to_json(settings);
    // The upsert keeps a single row for the key, whether or not one existed.
    auto saved = sql::execute(m_connection,
                              "INSERT INTO settings (key, value) VALUES ('app_settings', ?1) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              text);
    if (!saved) return fail(step_error("save settings", saved.error()));
    return settings;
}

// A token of white space alone counts as missing. When there is one already, nothing is written.
Result<Settings> Database::ensure_ai_api_token() {
    ORVANE_TRY(settings, get_settings());
    if (!trim_white_space(settings.ai_api_token).empty()) return settings;
    settings.ai_api_token = new_token_hex();
    return save_settings(std::move(settings));
}

// The token is part of the one settings record, so the whole record is read, changed and saved
// again.
Result<Settings> Database::regenerate_ai_api_token() {
    ORVANE_TRY(settings, get_settings());
    settings.ai_api_token = new_token_hex();
    return save_settings(std::move(settings));
}

// Has no way to report an error, so unreadable settings give 4. The value is clamped again because
// reading does not normalise, and a negative one would turn into a huge unsigned number.
unsigned Database::rollover_hour() const {
    auto settings = get_settings();
    if (!settings) return 4;
    return static_cast<unsigned>(clamped<std::int64_t>(settings->rollover_hour, 0, 6));
}

// Reads the settings row on each call, so a changed rollover hour counts from the next call on.
std::string Database::logical_date_of(SysTime instant) const {
    return logical_date(instant, rollover_hour(), zone());
}

}  // namespace orvane
