// The JSON forms of Settings, PeriodicReminder and QuietTimeRange, and the defaults.
#include "records/settings.h"

#include "records/record_fields.h"

namespace orvane {

// Builds the default records and converts records to and from JSON through templates picked by
// record type: read_json_document takes text, read_json_value takes an already parsed value, and
// Codec writes text. No state is kept between calls, so they can be made in any order. The member
// initializers of Settings are the source of its defaults, and the one for periodic_reminders
// calls this first function. It must therefore never build a Settings itself, or the two would
// call each other without end.
std::vector<PeriodicReminder> default_periodic_reminders() {
    PeriodicReminder rest;
    rest.id = "rest-default";
    rest.title = "久坐休息，起来活动一下";
    rest.interval_min = 60;
    rest.start_time = "09:00";
    rest.end_time = "18:00";
    rest.weekdays_only = true;
    // The member starts as false, so without this line the default reminder would exist but be
    // switched off.
    rest.enabled = true;
    rest.quiet_ranges = {QuietTimeRange{"12:00", "13:30"}};
    return {rest};
}

// The empty braces run every member initializer, so the result holds the one default reminder, not
// an empty list.
Settings settings_default() { return Settings{}; }

// The defaults of the text keys are the member initializers of Settings.
std::string default_shortcut_quick_capture() { return Settings{}.shortcut_quick_capture; }
// Builds a whole temporary Settings, reminder list included, to take one string from it; a changed
// initializer shows up here with no second edit.
std::string default_shortcut_click_through() { return Settings{}.shortcut_click_through; }
std::string default_shortcut_toggle_mode() { return Settings{}.shortcut_toggle_mode; }
std::string default_capsule_size() { return Settings{}.capsule_size; }
std::string default_capsule_dock_edge() { return Settings{}.capsule_dock_edge; }
std::string default_reminder_position() { return Settings{}.reminder_position; }
std::string default_language() { return Settings{}.language; }

// Test the result with has_value(), since index 0 is a value too and differs from an empty
// optional.
std::optional<std::size_t> settings_field_visitor(std::string_view key) {
    return record_field_index<Settings>(key);
}

std::vector<std::string_view> settings_keys() { return record_keys<Settings>(); }

Result<Settings> deserialize_settings(std::string_view text) {
    return read_json_document<Settings>(text);
}

Result<Settings> settings_from_value(const nlohmann::json& value) {
    return read_json_value<Settings>(value);
}

Result<Settings> settings_visit_map_value(const nlohmann::json& object) {
    return read_json_value<Settings>(object);
}

// An array carries no keys, so its elements can be told apart only by position; reordering the
// members of Settings would change what such an array means.
Result<Settings> settings_visit_seq(const nlohmann::json& array) {
    return read_json_value<Settings>(array);
}

void serialize_settings_json(const Settings& settings, std::string& out) {
    Codec<Settings>::write_compact(out, settings);
}

// The default of 0 for indent_level stands in the header alone, as C++ forbids repeating it here.
void serialize_settings_pretty(const Settings& settings, std::string& out, int indent_level) {
    Codec<Settings>::write_pretty(out, settings, indent_level);
}

std::string settings_to_json(const Settings& settings) { return to_compact_json(settings); }

std::optional<std::size_t> periodic_reminder_field_visitor(std::string_view key) {
    return record_field_index<PeriodicReminder>(key);
}

Result<PeriodicReminder> deserialize_periodic_reminder(std::string_view text) {
    return read_json_document<PeriodicReminder>(text);
}

// The top level of the text is the list itself, not an object that holds it.
Result<std::vector<PeriodicReminder>> deserialize_periodic_reminder_vec(std::string_view text) {
    return read_json_document<std::vector<PeriodicReminder>>(text);
}

Result<PeriodicReminder> periodic_reminder_from_value(const nlohmann::json& value) {
    return read_json_value<PeriodicReminder>(value);
}

Result<PeriodicReminder> periodic_reminder_visit_map_value(const nlohmann::json& object) {
    return read_json_value<PeriodicReminder>(object);
}

// By member order, the element at index 4 is end_time and the one at index 7 is quiet_ranges,
// itself an array.
Result<PeriodicReminder> periodic_reminder_visit_seq(const nlohmann::json& array) {
    return read_json_value<PeriodicReminder>(array);
}

Result<std::vector<PeriodicReminder>> deserialize_periodic_reminder_vec_value(
    const nlohmann::json& array) {
    return read_json_value<std::vector<PeriodicReminder>>(array);
}

void serialize_periodic_reminder_json(const PeriodicReminder& reminder, std::string& out) {
    Codec<PeriodicReminder>::write_compact(out, reminder);
}

void serialize_periodic_reminder_pretty(const PeriodicReminder& reminder, std::string& out,
                                        int indent_level) {
    Codec<PeriodicReminder>::write_pretty(out, reminder, indent_level);
}

Result<QuietTimeRange> deserialize_quiet_time_range(std::string_view text) {
    return read_json_document<QuietTimeRange>(text);
}

// No check on the times is added here: a range from 22:00 to 06:00 is passed on with its end
// before its start, not swapped or split.
Result<QuietTimeRange> quiet_time_range_from_value(const nlohmann::json& value) {
    return read_json_value<QuietTimeRange>(value);
}

Result<QuietTimeRange> quiet_time_range_visit_map_value(const nlohmann::json& object) {
    return read_json_value<QuietTimeRange>(object);
}

Result<QuietTimeRange> quiet_time_range_visit_seq(const nlohmann::json& array) {
    return read_json_value<QuietTimeRange>(array);
}

Result<std::vector<QuietTimeRange>> deserialize_quiet_time_range_vec_value(
    const nlohmann::json& array) {
    return read_json_value<std::vector<QuietTimeRange>>(array);
}

void serialize_quiet_time_range_json(const QuietTimeRange& range, std::string& out) {
    Codec<QuietTimeRange>::write_compact(out, range);
}

void serialize_quiet_time_range_pretty(const QuietTimeRange& range, std::string& out,
                                       int indent_level) {
    Codec<QuietTimeRange>::write_pretty(out, range, indent_level);
}

}  // namespace orvane
