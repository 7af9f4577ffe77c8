// Settings with its defaults, periodic reminders and quiet ranges: both sources, both input
// forms, and the compact and pretty layouts.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "records/json_text.h"
#include "records/json_text_reader.h"
#include "records/record_fields.h"
#include "records/settings.h"

namespace orvane {
namespace {

using nlohmann::json;

// Checks how settings, periodic reminders and quiet ranges are read, which error a bad input
// gives, and that written text reads back as an equal record. Many settings cases start from this
// literal, which has no braces of its own so that settings_text can put more keys in front of it.
// Text is read in written order and its errors carry a position, while a parsed object is visited
// in sorted key order and its errors carry none, so the same input can fail differently by source.
// Arrays are accepted in place of objects, with elements matched by place.
constexpr const char* kRequired =
    R"("opacity":0.92,"dailyCapacityMin":480,"rollverHour":0,"rolloverHour":4,"sortMode":"smart",)"
    R"("showCapsuleTimer":false,"soundEnabled":true,"autostartEnabled":false,"windowMode":"panel")";

// extra must be empty or end with a comma, because the required keys follow it directly. Placing
// it first keeps expected columns independent of the required part: in {"capsuleSize":null, the
// null ends at column 19 whatever comes after.
std::string settings_text(const std::string& extra = "") { return "{" + extra + kRequired + "}"; }

// Drops the position so that a test can compare the cause alone. An error without a position
// passes through whole, since find then gives npos and substr takes everything.
std::string error_cause(const std::string& error) {
    return error.substr(0, error.find(" at line"));
}

TEST(Settings, RequiredKeysAloneGiveTheDefaults) {
    const auto settings = deserialize_settings(settings_text());
    ASSERT_TRUE(settings.has_value()) << settings.error();
    // The keys with a default are left out of the input, so this equality ties the reader's
    // fallbacks to settings_default; changing one of the two alone fails here.
    EXPECT_EQ(*settings, settings_default());
    // ASSERT ends the test on a wrong size, so index 0 exists in the line that follows.
    ASSERT_EQ(settings->periodic_reminders.size(), 1u);
    EXPECT_EQ(settings->periodic_reminders[0].id, "rest-default");
    EXPECT_EQ(settings->shortcut_quick_capture, "Alt+Space");
    EXPECT_EQ(settings->capsule_edge_peek_interval_min, 15u);
    EXPECT_EQ(settings->ai_api_port, 21740);
    // An optional converts to true when it holds a value, so the chain is false only if none of
    // the three is set.
    EXPECT_FALSE(settings->panel_x || settings->reminder_y || settings->reminders_muted_until);
}

TEST(Settings, DefaultWrittenCompactAndReadBack) {
    const std::string text = settings_to_json(settings_default());
    // Pins the full layout: 35 keys in declaration order, unset optionals written as null instead
    // of left out, and the non-ASCII title as raw UTF-8. A field that is added, moved or given
    // another default has to be changed here as well.
    EXPECT_EQ(text,
              R"({"opacity":0.92,"dailyCapacityMin":480,"rolloverHour":4,"sortMode":"smart",)"
              R"("showCapsuleTimer":false,"soundEnabled":true,"autostartEnabled":false,)"
              R"("windowMode":"panel","periodicReminders":[{"id":"rest-default",)"
              R"("title":"久坐休息，起来活动一下","intervalMin":60,"startTime":"09:00",)"
              R"("endTime":"18:00","weekdaysOnly":true,"enabled":true,)"
              R"("quietRanges":[{"startTime":"12:00","endTime":"13:30"}]}],)"
              R"("shortcutQuickCapture":"Alt+Space","shortcutClickThrough":"Alt+L",)"
              R"("shortcutToggleMode":"Alt+M","remindersMuted":false,"remindersMutedUntil":null,)"
              R"("panelX":null,"panelY":null,"panelWidth":null,"panelHeight":null,"capsuleX":null,)"
              R"("capsuleY":null,"capsuleOpacity":0.84,"capsuleSize":"standard",)"
              R"("capsuleShowOverFullscreen":true,"capsuleAutoHide":true,"capsuleEdgePeek":true,)"
              R"("capsuleEdgePeekIntervalMin":15,"capsuleDockEdge":"none",)"
              R"("reminderPosition":"top-right","reminderX":null,"reminderY":null,)"
              R"("language":"auto","aiApiEnabled":true,"aiApiPort":21740,"aiApiToken":"",)"
              R"("autoCompleteOnSubtasksDone":true})");
    EXPECT_EQ(deserialize_settings(text).value(), settings_default());
    EXPECT_EQ(settings_from_value(json::parse(text)).value(), settings_default());
}

TEST(Settings, TextReadErrors) {
    // A wrong or duplicate value stops the read where it stands, so {"aiApiPort":"x"} reports the
    // port although opacity is missing too. Missing fields are found only at the closing brace,
    // and the first in declaration order is named: column 75 is that brace, and sortMode comes
    // before the other absent keys. The range cases sit one step outside the type, such as 65536
    // for u16 and 2147483648 for i32. "Opacity" differs in case, so it is skipped as unknown.
    const std::pair<std::string, std::string> cases[] = {
        {"{}", "missing field `opacity` at line 1 column 2"},
        {R"({"opacity":1,"dailyCapacityMin":1,"rolloverHour":1,"showCapsuleTimer":true})",
         "missing field `sortMode` at line 1 column 75"},
        {R"({"aiApiPort":"x"})", "invalid type: string \"x\", expected u16 at line 1 column 16"},
        {settings_text(R"("capsuleSize":null,)"),
         "invalid type: null, expected a string at line 1 column 19"},
        {settings_text(R"("dailyCapacityMin":480.5,)"),
         "invalid type: floating point `480.5`, expected i64 at line 1 column 25"},
        {settings_text(R"("aiApiPort":-1,)"),
         "invalid value: integer `-1`, expected u16 at line 1 column 15"},
        {settings_text(R"("aiApiPort":65536,)"),
         "invalid value: integer `65536`, expected u16 at line 1 column 18"},
        {settings_text(R"("panelX":2147483648,)"),
         "invalid value: integer `2147483648`, expected i32 at line 1 column 20"},
        {settings_text(R"("panelWidth":-1,)"),
         "invalid value: integer `-1`, expected u32 at line 1 column 16"},
        {settings_text(R"("language":"en","language":"en",)"),
         "duplicate field `language` at line 1 column 27"},
        {settings_text(R"("periodicReminders":[5],)"),
         "invalid type: integer `5`, expected struct PeriodicReminder at line 1 column 23"},
        {R"({"Opacity":0.9})", "missing field `opacity` at line 1 column 15"},
        {"true", "invalid type: boolean `true`, expected struct Settings at line 1 column 4"},
        {"\"s\"", "invalid type: string \"s\", expected struct Settings at line 1 column 3"},
    };
    for (const auto& [text, error] : cases) {
        const auto result = deserialize_settings(text);
        ASSERT_FALSE(result.has_value()) << text;
        EXPECT_EQ(result.error(), error) << text;
    }
}

TEST(Settings, ValuesPassUnchecked) {
    // The extra keys come first, so the reader has already stored opacity when it meets the one in
    // the required part. Such a key cannot be overridden through settings_text, which is why the
    // text below is edited in place.
    const auto settings = deserialize_settings(settings_text(
        R"("opacity":1,"rolloverHour":23,"sortMode":"any","panelX":-5,"panelY":null,)"
        R"("periodicReminders":[],"quietRanges":[1,2],"capsuleEdgePeekIntervalMin":4294967295,)"));
    ASSERT_FALSE(settings.has_value());  // opacity given twice
    EXPECT_EQ(error_cause(settings.error()), "duplicate field `opacity`");

    std::string text =
        settings_text(R"("panelX":-5,"panelY":null,"periodicReminders":[],)"
                      R"("quietRanges":[1,2],"capsuleEdgePeekIntervalMin":4294967295,)");
    // The counts are the lengths of the replaced pieces: "opacity":0.92 is 14 characters and
    // "rolloverHour":4 is 16. They must change together with the literal, or the replacement
    // leaves stray characters or eats the following comma.
    text.replace(text.find("\"opacity\":0.92"), 14, "\"opacity\":1");
    text.replace(text.find("\"rolloverHour\":4"), 16, "\"rolloverHour\":23");
    // Only type and range are checked: a negative panelX and the largest u32 as an interval pass.
    // quietRanges belongs to a reminder and not to the settings, so it is skipped here whatever
    // its contents. An explicit empty list stays empty and does not bring back the default
    // reminder.
    const auto read = deserialize_settings(text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->opacity, 1.0);
    EXPECT_EQ(read->rollover_hour, 23);
    EXPECT_EQ(read->panel_x, -5);
    EXPECT_EQ(read->panel_y, std::nullopt);
    EXPECT_TRUE(read->periodic_reminders.empty());
    EXPECT_EQ(read->capsule_edge_peek_interval_min, 4294967295u);
    // An opacity read from the integer 1 is written as 1.0.
    EXPECT_NE(settings_to_json(*read).find(R"({"opacity":1.0,)"), std::string::npos);
}

TEST(Settings, ArrayFormLengths) {
    // The default's elements in declaration order, cut out of its compact text.
    const std::string text = settings_to_json(settings_default());
    std::vector<std::string> elements;
    JsonTextReader reader(text);
    // Steps over the opening brace, since next_key expects to start inside the object.
    reader.eat();
    bool first = true;
    // The loop ends both when no key is left and when a key cannot be read; the size check after
    // it tells the two apart.
    for (auto key = reader.next_key(first); key && *key; key = reader.next_key(first)) {
        ASSERT_TRUE(reader.expect_colon().has_value());
        // Moves to the first byte of the value before the offset is taken, so that the piece cut
        // out from start to the offset after skip_value is the value alone.
        reader.peek_after_whitespace();
        const std::size_t start = reader.offset();
        ASSERT_TRUE(reader.skip_value().has_value());
        elements.push_back(text.substr(start, reader.offset() - start));
    }
    ASSERT_EQ(elements.size(), 35u);
    // Builds an array of the first count default values. Places past the 35 known elements are
    // filled with 1, so that a longer array can be made without reading beyond the vector.
    const auto array_of = [&](std::size_t count) {
        std::string text = "[";
        for (std::size_t i = 0; i < count; ++i)
            text += (i ? "," : "") + (i < 35 ? elements[i] : "1");
        return text + "]";
    };
    // From index 20 on each element has a fallback, so an array may stop at 20 or anywhere later
    // and still give the default settings.
    for (std::size_t count : {20u, 27u, 35u}) {
        const auto text_read = deserialize_settings(array_of(count));
        ASSERT_TRUE(text_read.has_value()) << count << ": " << text_read.error();
        EXPECT_EQ(*text_read, settings_default()) << count;
        EXPECT_EQ(settings_visit_seq(json::parse(array_of(count))).value(), settings_default());
    }
    // Each pair is the array's length and the length reported, which is the index of the first
    // absent element without a fallback. With 10 elements, indexes 10 to 13 are filled in and
    // panelX at 14 stops the read, so 14 is reported. With 17, panelHeight at 17 is filled in and
    // capsuleX at 18 stops it. In the object form these same optional keys may be left out.
    const std::pair<std::size_t, std::string> short_arrays[] = {
        {0, "0"}, {7, "7"}, {10, "14"}, {14, "14"}, {15, "15"}, {17, "18"}, {19, "19"}};
    for (const auto& [count, reported] : short_arrays) {
        const std::string expected =
            "invalid length " + reported + ", expected struct Settings with 35 elements";
        EXPECT_EQ(error_cause(deserialize_settings(array_of(count)).error()), expected) << count;
        EXPECT_EQ(settings_from_value(json::parse(array_of(count))).error(), expected) << count;
    }
    // The text reader stops at the 36th element without counting on, while the value reader knows
    // the array's size and reports it.
    EXPECT_EQ(error_cause(deserialize_settings(array_of(36)).error()), "trailing characters");
    EXPECT_EQ(settings_from_value(json::parse(array_of(36))).error(),
              "invalid length 36, expected fewer elements in array");
}

TEST(Settings, ParsedValueErrorsFollowByteOrderAndCarryNoPosition) {
    json value = json::parse(settings_text());
    value.erase("opacity");
    // Both faults are present at first: the wrong port is reported while the keys are visited, and
    // the missing opacity only after the port is corrected.
    value["aiApiPort"] = "x";
    EXPECT_EQ(settings_from_value(value).error(), "invalid type: string \"x\", expected u16");
    value["aiApiPort"] = 1;
    EXPECT_EQ(settings_from_value(value).error(), "missing field `opacity`");
    value["opacity"] = 1;
    value["windowMode"] = 3;
    value["capsuleSize"] = nullptr;  // "capsuleSize" sorts before "windowMode"
    EXPECT_EQ(settings_from_value(value).error(), "invalid type: null, expected a string");
    EXPECT_EQ(settings_from_value(nullptr).error(), "invalid type: null, expected struct Settings");
    EXPECT_EQ(settings_visit_map_value(json::object()).error(), "missing field `opacity`");
}

TEST(Settings, DefaultsAreFreshValues) {
    // Each call has to build its own lists. If the default reminders were shared, clearing the
    // ranges or adding a second reminder here would show up in the next default and in the next
    // record read.
    Settings first = settings_default();
    first.periodic_reminders[0].quiet_ranges.clear();
    first.periodic_reminders.push_back(first.periodic_reminders[0]);
    EXPECT_EQ(settings_default().periodic_reminders, default_periodic_reminders());
    EXPECT_EQ(deserialize_settings(settings_text())->periodic_reminders.size(), 1u);
    // A known key gives its place in declaration order, 0 to 34, and an unknown one gives no
    // value, which is how quietRanges came to be skipped above.
    EXPECT_EQ(settings_field_visitor("opacity"), 0u);
    EXPECT_EQ(settings_field_visitor("autoCompleteOnSubtasksDone"), 34u);
    EXPECT_EQ(settings_field_visitor("quietRanges"), std::nullopt);
}

TEST(Settings, NonFiniteFloatsAreWrittenAsNull) {
    Settings settings = settings_default();
    // JSON has no number for NaN, so the writer puts null in its place and the text stays valid.
    settings.opacity = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(settings_to_json(settings).substr(0, 15), R"({"opacity":null)");
}

// Floats in every layout, nested records and lists: the value form written straight from the record
// is the text its parsed value writes.
TEST(Settings, ValueTextWrittenStraightEqualsTheWrittenValue) {
    // The list covers plain and exponent notation, both signs of zero, a whole number that needs
    // its .0, and values that are written as null.
    for (const double opacity :
         {0.92, 1e16, 1.5e-7, -0.0, 0.0, 480.0, std::numeric_limits<double>::quiet_NaN(),
          -std::numeric_limits<double>::infinity()}) {
        Settings settings = settings_default();
        settings.opacity = opacity;
        // One third has no exact binary form and needs many digits, so both writers must agree on
        // rounding as well as on layout.
        settings.capsule_opacity = 1.0 / 3.0;
        settings.periodic_reminders.front().quiet_ranges = {{"12:00", "13:00"}};
        settings.panel_x = -12;
        settings.reminder_x = 3;
        std::string straight;
        append_value_text(straight, settings);
        // Texts are compared and not records, because NaN is unequal to itself. The keys must come
        // out sorted on both sides, although the straight writer builds no json value to sort
        // them.
        EXPECT_EQ(straight, write_json_compact(Codec<Settings>::to_value(settings))) << opacity;
    }
}

TEST(PeriodicReminder, ReadErrors) {
    // Holds the seven keys without a default and is 111 characters long, which fixes the columns
    // below: after the brace it ends at 112, ,"quietRanges": ends at 127 and null fills 128 to
    // 131.
    const std::string required =
        R"("id":"r","title":"t","intervalMin":60,"startTime":"09:00","endTime":"18:00",)"
        R"("weekdaysOnly":false,"enabled":true)";
    // An array of six elements fails because enabled, the seventh, is required, while the eighth
    // has a fallback. Null is refused for quietRanges although the key may be absent. An error
    // inside a nested range keeps its place in the whole text, column 59 here.
    const std::pair<std::string, std::string> cases[] = {
        {"{}", "missing field `id` at line 1 column 2"},
        {R"({"id":"r","startTime":"x"})", "missing field `title` at line 1 column 26"},
        {R"({"enabled":"yes"})",
         "invalid type: string \"yes\", expected a boolean at line 1 column 16"},
        {"{" + required + R"(,"quietRanges":null})",
         "invalid type: null, expected a sequence at line 1 column 131"},
        {"{" + required + R"(,"quietRanges":[],"quietRanges":[]})",
         "duplicate field `quietRanges` at line 1 column 143"},
        {R"({"intervalMin":60.0})",
         "invalid type: floating point `60.0`, expected i64 at line 1 column 19"},
        {R"(["r","t",60,"a","b",true])",
         "invalid length 6, expected struct PeriodicReminder with 8 elements at line 1 column 25"},
        {"[]",
         "invalid length 0, expected struct PeriodicReminder with 8 elements at line 1 column 2"},
        {R"(["r","t",60,"a","b",true,true,[],9])", "trailing characters at line 1 column 34"},
        {R"(["r","t",60,"a","b",true,true,[{"startTime":"1","startTime":"2"}]])",
         "duplicate field `startTime` at line 1 column 59"},
    };
    for (const auto& [text, error] : cases) {
        const auto result = deserialize_periodic_reminder(text);
        ASSERT_FALSE(result.has_value()) << text;
        EXPECT_EQ(result.error(), error) << text;
    }
    // A reminder without the key gets an empty list, not the lunch-time range of the default
    // reminder, and the list is then written out as [].
    const auto no_ranges = deserialize_periodic_reminder("{" + required + "}");
    ASSERT_TRUE(no_ranges.has_value());
    EXPECT_TRUE(no_ranges->quiet_ranges.empty());
    std::string written;
    serialize_periodic_reminder_json(*no_ranges, written);
    EXPECT_EQ(written, "{" + required + R"(,"quietRanges":[]})");
}

TEST(PeriodicReminder, FormsMixAndValuesPassUnchanged) {
    // Arrays and objects may be mixed at both levels of nesting, and the third reminder stops
    // after seven elements. Times are plain strings, so "25:61" and "noon" pass, as does an
    // interval of -5 or 0; code that uses them cannot count on valid times.
    const std::string text =
        R"([["r","t",-5,"25:61","9:00",true,false,[["12:00","13:30"],{"endTime":"","startTime":"noon"}]],)"
        R"({"enabled":true,"endTime":"b","id":"r","intervalMin":100000,"startTime":"a",)"
        R"("title":"","weekdaysOnly":false},["r","t",0,"a","b",true,true]])";
    const auto from_text = deserialize_periodic_reminder_vec(text);
    ASSERT_TRUE(from_text.has_value()) << from_text.error();
    ASSERT_EQ(from_text->size(), 3u);
    EXPECT_EQ((*from_text)[0].interval_min, -5);
    EXPECT_EQ((*from_text)[0].quiet_ranges,
              (std::vector<QuietTimeRange>{{"12:00", "13:30"}, {"noon", ""}}));
    EXPECT_EQ((*from_text)[1].interval_min, 100000);
    // The parsed value must give the same reminders, whatever form each one had.
    EXPECT_EQ(deserialize_periodic_reminder_vec_value(json::parse(text)).value(), *from_text);
    // Writing uses the object form even for a reminder that came in as an array, and reading that
    // back gives an equal record.
    for (const auto& reminder : *from_text) {
        std::string compact;
        serialize_periodic_reminder_json(reminder, compact);
        EXPECT_EQ(deserialize_periodic_reminder(compact).value(), reminder);
    }
    EXPECT_EQ(deserialize_periodic_reminder_vec_value(json::parse(R"([true])")).error(),
              "invalid type: boolean `true`, expected struct PeriodicReminder");
}

TEST(QuietTimeRange, ReadsAndRefuses) {
    EXPECT_EQ(deserialize_quiet_time_range(R"(["12:00","13:30"])").value(),
              (QuietTimeRange{"12:00", "13:30"}));
    // A missing element is reported at the closing bracket, column 5 for ["a"], and an extra one
    // at its first character, column 10. With two wrong values the text reader reports startTime,
    // which stands first.
    const std::pair<std::string, std::string> cases[] = {
        {"{}", "missing field `startTime` at line 1 column 2"},
        {R"({"startTime":"a"})", "missing field `endTime` at line 1 column 17"},
        {R"(["a"])",
         "invalid length 1, expected struct QuietTimeRange with 2 elements at line 1 column 5"},
        {R"(["a","b","c"])", "trailing characters at line 1 column 10"},
        {R"({"startTime":"a","startTime":"b"})", "duplicate field `startTime` at line 1 column 28"},
        {R"({"startTime":1,"endTime":2})",
         "invalid type: integer `1`, expected a string at line 1 column 14"},
    };
    for (const auto& [text, error] : cases) {
        EXPECT_EQ(deserialize_quiet_time_range(text).error(), error) << text;
    }
    // A parsed object is visited in byte order: endTime before startTime.
    EXPECT_EQ(quiet_time_range_from_value(json::parse(R"({"startTime":1,"endTime":2})")).error(),
              "invalid type: integer `2`, expected a string");
    // An element of the wrong type is refused by the range it should have become, so the message
    // names QuietTimeRange and not the list.
    EXPECT_EQ(deserialize_quiet_time_range_vec_value(json::parse(R"([null])")).error(),
              "invalid type: null, expected struct QuietTimeRange");
}

TEST(Settings, PrettyLayoutAtExportDepth) {
    std::string out;
    // Depth 1 means that the record sits one level inside another: keys are indented by 4 spaces
    // and the closing brace by 2, while the opening brace gets no indent because it follows a key
    // on the same line.
    serialize_settings_pretty(settings_default(), out, 1);
    EXPECT_EQ(out.substr(0, 27), "{\n    \"opacity\": 0.92,\n    ");
    EXPECT_NE(
        out.find("    \"periodicReminders\": [\n      {\n        \"id\": \"rest-default\",\n"),
        std::string::npos);
    EXPECT_NE(
        out.find("        \"quietRanges\": [\n          {\n            \"startTime\": \"12:00\",\n"
                 "            \"endTime\": \"13:30\"\n          }\n        ]\n      }\n    ],\n"),
        std::string::npos);
    // The last 42 characters show that no comma follows the final key and that the brace returns
    // to the outer indent without a newline after it.
    EXPECT_EQ(out.substr(out.size() - 42), "    \"autoCompleteOnSubtasksDone\": true\n  }");
    EXPECT_EQ(deserialize_settings(out).value(), settings_default());

    PeriodicReminder quiet = default_periodic_reminders()[0];
    quiet.quiet_ranges.clear();
    std::string reminder;
    // At depth 3 keys stand at 8 spaces and the closing brace at 6. An empty list stays on one
    // line as [] and is not opened over two.
    serialize_periodic_reminder_pretty(quiet, reminder, 3);
    EXPECT_NE(reminder.find("        \"quietRanges\": []\n      }"), std::string::npos);
}

}  // namespace
}  // namespace orvane
