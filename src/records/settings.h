// Settings with its defaults, and the periodic reminders and quiet ranges inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvane {

// A span of the local day, "HH:MM" to "HH:MM"; an end before the start runs past midnight.
struct QuietTimeRange {
    std::string start_time;
    std::string end_time;

    bool operator==(const QuietTimeRange&) const = default;
};

struct PeriodicReminder {
    std::string id;
    std::string title;
    std::int64_t interval_min = 0;
    std::string start_time;
    std::string end_time;
    bool weekdays_only = false;
    bool enabled = false;
    std::vector<QuietTimeRange> quiet_ranges;  // defaulted: empty when the key is absent

    bool operator==(const PeriodicReminder&) const = default;
};

// The one reminder "rest-default" (every 60 minutes from 09:00 to 18:00 on weekdays, quiet from
// 12:00 to 13:30); a new list on each call.
std::vector<PeriodicReminder> default_periodic_reminders();

// The one record of user preferences: 35 keys, member order = key order. The first eight are
// required, the optional ones are none when absent; the rest take the defaults below when
// absent (a null fails like for a required key). Readers test no domain. A value-initialised
// Settings equals settings_default().
struct Settings {
    double opacity = 0.92;
    std::int64_t daily_capacity_min = 480;
    std::int64_t rollover_hour = 4;
    std::string sort_mode = "smart";
    bool show_capsule_timer = false;
    bool sound_enabled = true;
    bool autostart_enabled = false;
    std::string window_mode = "panel";
    std::vector<PeriodicReminder> periodic_reminders = default_periodic_reminders();
    std::string shortcut_quick_capture = "Alt+Space";
    std::string shortcut_click_through = "Alt+L";
    std::string shortcut_toggle_mode = "Alt+M";
    bool reminders_muted = false;
    std::optional<std::string> reminders_muted_until;
    std::optional<std::int32_t> panel_x;
    std::optional<std::int32_t> panel_y;
    std::optional<std::uint32_t> panel_width;
    std::optional<std::uint32_t> panel_height;
    std::optional<std::int32_t> capsule_x;
    std::optional<std::int32_t> capsule_y;
    double capsule_opacity = 0.84;
    std::string capsule_size = "standard";
    bool capsule_show_over_fullscreen = true;
    bool capsule_auto_hide = true;
    bool capsule_edge_peek = true;
    std::uint32_t capsule_edge_peek_interval_min = 15;
    std::string capsule_dock_edge = "none";
    std::string reminder_position = "top-right";
    std::optional<std::int32_t> reminder_x;
    std::optional<std::int32_t> reminder_y;
    std::string language = "auto";
    bool ai_api_enabled = true;
    std::uint16_t ai_api_port = 21740;
    std::string ai_api_token;
    bool auto_complete_on_subtasks_done = true;

    bool operator==(const Settings&) const = default;
};

// ---- Defaults (each call makes new values) ----

Settings settings_default();
std::string default_shortcut_quick_capture();
std::string default_shortcut_click_through();
std::string default_shortcut_toggle_mode();
std::string default_capsule_size();
std::string default_capsule_dock_edge();
std::string default_reminder_position();
std::string default_language();

// ---- Settings ----

std::optional<std::size_t> settings_field_visitor(std::string_view key);
// The record's keys in their declared order (the order of its JSON form).
std::vector<std::string_view> settings_keys();
// From JSON text (the settings row, the import): one whole document; errors carry a position.
Result<Settings> deserialize_settings(std::string_view text);
// From a parsed value (the argument of `save_settings`): an object, an array, else the
// "invalid type: {}, expected struct Settings" error. No position in the error texts.
Result<Settings> settings_from_value(const nlohmann::json& value);
Result<Settings> settings_visit_map_value(const nlohmann::json& object);
Result<Settings> settings_visit_seq(const nlohmann::json& array);

void serialize_settings_json(const Settings& settings, std::string& out);
void serialize_settings_pretty(const Settings& settings, std::string& out, int indent_level = 0);
// The compact text of the record: command results, "settings-updated", the settings row.
std::string settings_to_json(const Settings& settings);

// ---- PeriodicReminder and QuietTimeRange ----

std::optional<std::size_t> periodic_reminder_field_visitor(std::string_view key);
Result<PeriodicReminder> deserialize_periodic_reminder(std::string_view text);
Result<std::vector<PeriodicReminder>> deserialize_periodic_reminder_vec(std::string_view text);
Result<PeriodicReminder> periodic_reminder_from_value(const nlohmann::json& value);
Result<PeriodicReminder> periodic_reminder_visit_map_value(const nlohmann::json& object);
Result<PeriodicReminder> periodic_reminder_visit_seq(const nlohmann::json& array);
Result<std::vector<PeriodicReminder>> deserialize_periodic_reminder_vec_value(
    const nlohmann::json& array);
void serialize_periodic_reminder_json(const PeriodicReminder& reminder, std::string& out);
void serialize_periodic_reminder_pretty(const PeriodicReminder& reminder, std::string& out,
                                        int indent_level = 0);

Result<QuietTimeRange> deserialize_quiet_time_range(std::string_view text);
Result<QuietTimeRange> quiet_time_range_from_value(const nlohmann::json& value);
Result<QuietTimeRange> quiet_time_range_visit_map_value(const nlohmann::json& object);
Result<QuietTimeRange> quiet_time_range_visit_seq(const nlohmann::json& array);
Result<std::vector<QuietTimeRange>> deserialize_quiet_time_range_vec_value(
    const nlohmann::json& array);
void serialize_quiet_time_range_json(const QuietTimeRange& range, std::string& out);
void serialize_quiet_time_range_pretty(const QuietTimeRange& range, std::string& out,
                                       int indent_level = 0);

}  // namespace orvane
