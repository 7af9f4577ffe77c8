// Task and Subtask: reading from JSON text with its error texts and positions, and the three
// written forms.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "records/json_text.h"
#include "records/task.h"

namespace orvane {
namespace {

// Holds the record readers to exact error texts and positions, and checks that what the writers
// give reads back as an equal record. The object texts grow from two fixtures, kSubtask and
// task_text, while sample_task feeds the writer tests. A reported column is the count of bytes
// read on its line, so a change in a fixture's length shifts columns expected further down:
// kSubtask is 87 bytes, and the x that TrailingX puts after it and one space stands at 89.
constexpr const char* kSubtask =
    R"({"id":"s1","taskId":"t1","title":"写","completed":false,"sortOrder":2,"createdAt":"c"})";

// A task object with only its eleven required keys; `extra` goes in front of them.
std::string task_text(const std::string& extra = "", const std::string& subtasks = "[]") {
    // `extra` follows the brace directly, so it must end with its own comma. Being first, it keeps
    // columns easy to work out: in `{"focusState":null,` the null ends at byte 18 whatever comes
    // after.
    return "{" + extra +
           R"("id":"t1","title":"Plan","priority":"P1","scheduledDate":"2026-03-01",)"
           R"("status":"pending","isFocused":false,"actualSec":0,"manualOrder":3,)"
           R"("createdAt":"a","updatedAt":"b","subtasks":)" +
           subtasks + "}";
}

// Some optional fields, start_at and notes among them, stay empty so that the written text holds
// nulls as well as values, negative integers and a title that needs escapes.
Task sample_task() {
    Task task;
    task.id = "t1";
    task.title = "Plan \"Q3\"";
    task.priority = "P0";
    task.estimated_min = 45;
    task.due_at = "2026-03-01T10:00:00Z";
    task.scheduled_date = "2026-03-01";
    task.status = "pending";
    task.is_focused = true;
    task.focus_state = "waiting";
    task.source_pid = -7;
    task.actual_sec = 120;
    task.manual_order = -1;
    task.created_at = "a";
    task.updated_at = "b";
    task.subtasks = {Subtask{"s1", "t1", "写", true, -3, "c"}};
    return task;
}

struct ReadCase {
    // gtest makes this part of the test's name, so it must be unique in the suite and hold
    // letters, digits or underscores.
    std::string name;
    std::string text;
    std::string error;
};

class SubtaskTextErrors : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SubtaskTextErrors, GiveTheTextWithItsPosition) {
    const auto result = deserialize_subtask(GetParam().text);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), GetParam().error);
}

// A position is the last byte read when the reader gives up. A wrong scalar is reported at its own
// end: 3.0 after the 13 bytes of `{"sortOrder":` gives 16. A sequence is refused before its
// bracket is taken, hence 7 in ArrayForText. A missing key is known only at the closing brace. A
// repeated key is refused once the spaces before its colon are skipped: 14, or 16 with two spaces.
// 中 takes three bytes, which puts the 1 in ColumnsCountBytes at 21. Errors come in reading order,
// so a bad value wins over a missing key.
INSTANTIATE_TEST_SUITE_P(
    Rules, SubtaskTextErrors,
    ::testing::Values(
        ReadCase{"Empty", "", "EOF while parsing a value at line 1 column 0"},
        ReadCase{"Spaces", "   ", "EOF while parsing a value at line 1 column 3"},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        ReadCase{"EmptyObject", "{}", "missing field `id` at line 1 column 2"},
        ReadCase{"EmptyObjectOnTwoLines", "{\n}", "missing field `id` at line 2 column 1"},
        ReadCase{"Duplicate", R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14"},
        ReadCase{"DuplicateBeforeSpaces", R"({"id":"a","id"  :"b"})",
                 "duplicate field `id` at line 1 column 16"},
        ReadCase{"NullForRequiredText", R"({"title":null,"title":null})",
                 "invalid type: null, expected a string at line 1 column 13"},
        ReadCase{"ShortArray", R"(["a","b"])",
                 "invalid length 2, expected struct Subtask with 6 elements at line 1 column 9"},
        ReadCase{"EmptyArray", "[]",
                 "invalid length 0, expected struct Subtask with 6 elements at line 1 column 2"},
        ReadCase{"SeventhElement", R"(["a","b","c",true,1,"d", 7])",
                 "trailing characters at line 1 column 26"},
        ReadCase{"TrailingCommaAfterLast", R"(["a","b","c",true,1,"d",])",
                 "trailing comma at line 1 column 25"},
        ReadCase{"Null", "null", "invalid type: null, expected struct Subtask at line 1 column 4"},
        ReadCase{"Number", "5",
                 "invalid type: integer `5`, expected struct Subtask at line 1 column 1"},
        ReadCase{"String", "\"x\\\"y\"",
                 "invalid type: string \"x\\\"y\", expected struct Subtask at line 1 column 6"},
        ReadCase{"TrailingX", std::string(kSubtask) + " x",
                 "trailing characters at line 1 column 89"},
        ReadCase{"ColumnsCountBytes", "{\"title\":\"中\",\"id\":1}",
                 "invalid type: integer `1`, expected a string at line 1 column 21"},
        ReadCase{"KeyCaseMatters", R"({"ID":"a","Id":"b"})",
                 "missing field `id` at line 1 column 19"},
        ReadCase{"UndeclaredValueIsScanned", R"({"x":[1 2],"id":"a"})",
                 "expected `,` or `]` at line 1 column 9"},
        ReadCase{"FloatForInteger", R"({"sortOrder":3.0})",
                 "invalid type: floating point `3.0`, expected i64 at line 1 column 16"},
        ReadCase{"IntegerTooLarge", R"({"sortOrder":9223372036854775808})",
                 "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 32"},
        ReadCase{"StringForInteger", R"({"sortOrder":"3"})",
                 "invalid type: string \"3\", expected i64 at line 1 column 16"},
        ReadCase{"MinusZero", R"({"sortOrder":-0})",
                 "invalid type: floating point `-0.0`, expected i64 at line 1 column 15"},
        ReadCase{"ArrayForText", R"({"id": [1]})",
                 "invalid type: sequence, expected a string at line 1 column 7"},
        ReadCase{"IntegerForBoolean", R"({"completed":1})",
                 "invalid type: integer `1`, expected a boolean at line 1 column 14"},
        ReadCase{"ValueErrorBeforeMissingKey", R"({"title":5})",
                 "invalid type: integer `5`, expected a string at line 1 column 10"},
        ReadCase{"MissingCreatedAt",
                 R"({"id":"s","taskId":"t","title":"x","completed":true,"sortOrder":1} )",
                 "missing field `createdAt` at line 1 column 66"},
        ReadCase{"FirstMissingInOrder", R"({"id":"s","completed":true})",
                 "missing field `taskId` at line 1 column 27"}),
    [](const auto& info) { return info.param.name; });

TEST(Subtask, ReadsBothFormsAndIgnoresUndeclaredKeys) {
    const Subtask expected{"s1", "t1", "写", false, 2, "c"};
    EXPECT_EQ(deserialize_subtask(kSubtask).value(), expected);
    EXPECT_EQ(deserialize_subtask(R"(["s1","t1","写",false,2,"c"])").value(), expected);
    // Escapes in keys are decoded before matching, so the first key after `done` counts as id.
    // `ID` differs in case and `done` is undeclared, so both are passed over, and the integer
    // under `ID` raises no type error.
    const auto extra = deserialize_subtask(
        R"({"done":{"a":[[[]]]},"i\u0064":"s1","taskId":"t1","title":"写","completed":false,)"
        R"("sortOrder":2,"createdAt":"c","ID":5})");
    EXPECT_EQ(extra.value(), expected);
}

TEST(Subtask, UndeclaredValuesNestWithoutLimit) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(deserialize_subtask(R"({"x":)" + deep +
                                    R"(,"id":"s1","taskId":"t1","title":"写",)"
                                    R"("completed":false,"sortOrder":2,"createdAt":"c"})")
                    .has_value());
}

TEST(Subtask, WrittenForms) {
    const Subtask subtask{"s1", "t1", "a\n\x1b/中", true, -3, "c"};
    EXPECT_EQ(
        subtask_to_json(subtask),
        R"({"id":"s1","taskId":"t1","title":"a\n\u001b/中","completed":true,"sortOrder":-3,"createdAt":"c"})");
    // The value form orders its keys by name, since nlohmann::json keeps objects in a sorted map
    // by default. subtask_to_json keeps the order of the fields, which is also that of the array
    // form, so the two texts differ though they carry the same data.
    EXPECT_EQ(
        write_json_compact(serialize_subtask_value(subtask)),
        R"({"completed":true,"createdAt":"c","id":"s1","sortOrder":-3,"taskId":"t1","title":"a\n\u001b/中"})");
    EXPECT_EQ(deserialize_subtask(subtask_to_json(subtask)).value(), subtask);
}

TEST(Task, RequiredKeysAloneReadWithDefaults) {
    const auto task = deserialize_task(task_text());
    ASSERT_TRUE(task.has_value()) << task.error();
    // An absent focusState takes the default, while a null there is an error, as ErrorTexts shows.
    // The optional fields treat absent and null alike and are written back as null.
    EXPECT_EQ(task->focus_state, "focusing");
    EXPECT_FALSE(task->estimated_min || task->notes || task->source_pid || task->deleted_at);
    EXPECT_EQ(
        task_to_json(*task),
        R"({"id":"t1","title":"Plan","priority":"P1","estimatedMin":null,"startAt":null,)"
        R"("dueAt":null,"notes":null,"scheduledDate":"2026-03-01","recurrence":null,)"
        R"("status":"pending","isFocused":false,"focusStartedAt":null,"focusState":"focusing",)"
        R"("attentionMessage":null,"sourceApp":null,"sourceBundleId":null,)"
        R"("sourceWindowTitle":null,"sourcePid":null,"sourceCwd":null,"actualSec":0,)"
        R"("manualOrder":3,"createdAt":"a","updatedAt":"b","completedAt":null,)"
        R"("deletedAt":null,"subtasks":[]})");
}

TEST(Task, ReaderTestsNoDomain) {
    // The values need only have the right JSON type. A given empty focusState stays empty: the
    // default stands in for an absent key alone.
    const auto task =
        deserialize_task(task_text(R"("estimatedMin":-5,"recurrence":"monthly","focusState":"",)"));
    ASSERT_TRUE(task.has_value()) << task.error();
    EXPECT_EQ(task->estimated_min, -5);
    EXPECT_EQ(task->recurrence, "monthly");
    EXPECT_EQ(task->focus_state, "");
}

TEST(Task, ErrorTexts) {
    // Columns past the extra keys rest on the length of task_text. The value of subtasks starts at
    // byte 182, so null ends at 185 and the inner brace of `[{}]` closes at 184. A failing subtask
    // reports its own missing field, with its position in the whole text.
    const std::pair<std::string, std::string> cases[] = {
        {task_text(R"("focusState":null,)"),
         "invalid type: null, expected a string at line 1 column 18"},
        {task_text(R"("estimatedMin":1.5,)"),
         "invalid type: floating point `1.5`, expected i64 at line 1 column 19"},
        {task_text(R"("notes":null,"notes":null,)"), "duplicate field `notes` at line 1 column 21"},
        {task_text("", "null"), "invalid type: null, expected a sequence at line 1 column 185"},
        {task_text("", "[{}]"), "missing field `id` at line 1 column 184"},
        {R"({"title":5})", "invalid type: integer `5`, expected a string at line 1 column 10"},
        {R"({"id":"a","title":"b","priority":"c","scheduledDate":"d"})",
         "missing field `status` at line 1 column 57"},
        {"true", "invalid type: boolean `true`, expected struct Task at line 1 column 4"},
    };
    for (const auto& [text, error] : cases) {
        const auto result = deserialize_task(text);
        ASSERT_FALSE(result.has_value()) << text;
        EXPECT_EQ(result.error(), error) << text;
    }
    // `Title` is not `title`.
    std::string renamed = task_text();
    // The new key has the same 7 bytes, so the object still closes at 184. `Title` is skipped as
    // undeclared, and `title` is found missing at that brace.
    renamed.replace(renamed.find("\"title\""), 7, "\"Title\"");
    EXPECT_EQ(deserialize_task(renamed).error(), "missing field `title` at line 1 column 184");
}

TEST(Task, ArrayFormLengths) {
    // One element for each of the 26 fields in their declared order, so an element's index here is
    // the field's index: 12 for focusState, 17 for sourcePid, 25 for subtasks.
    const std::vector<std::string> values = {R"("t1")",
                                             R"("Plan")",
                                             R"("P1")",
                                             "30",
                                             R"("s")",
                                             R"("d")",
                                             R"("n")",
                                             R"("2026-03-01")",
                                             R"("daily")",
                                             R"("pending")",
                                             "true",
                                             "null",
                                             R"("waiting")",
                                             R"("m")",
                                             R"("app")",
                                             R"("bundle")",
                                             R"("window")",
                                             "42",
                                             R"("/cwd")",
                                             "60",
                                             "1",
                                             R"("a")",
                                             R"("b")",
                                             "null",
                                             "null",
                                             "[]"};
    const auto array_of = [&](std::size_t count) {
        std::string text = "[";
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) text += ",";
            text += i < values.size() ? values[i] : "1";
        }
        return text + "]";
    };
    const auto full = deserialize_task(array_of(26));
    ASSERT_TRUE(full.has_value()) << full.error();
    EXPECT_EQ(full->focus_state, "waiting");
    EXPECT_EQ(full->source_pid, 42);
    EXPECT_EQ(deserialize_task(task_to_json(*full)).value(), *full);

    // The length reported is the index of the first absent element the reader needs, which can be
    // more than the count given. With 12, 15 or 18 elements it passes over the rest up to index 18
    // and stops at 19, actualSec. With 4 it passes over startAt and reports 5, dueAt, although the
    // object form accepts a text without that key.
    const std::pair<std::size_t, std::string> short_arrays[] = {
        {0, "0"}, {4, "5"}, {6, "7"}, {8, "9"}, {12, "19"}, {15, "19"}, {18, "19"}, {25, "25"}};
    for (const auto& [count, reported] : short_arrays) {
        const auto result = deserialize_task(array_of(count));
        ASSERT_FALSE(result.has_value()) << count;
        EXPECT_EQ(result.error().substr(0, result.error().find(" at line")),
                  "invalid length " + reported + ", expected struct Task with 26 elements")
            << count;
    }
    EXPECT_EQ(deserialize_task(array_of(27)).error().substr(0, 19), "trailing characters");
}

TEST(Task, WrittenFormsAgree) {
    const Task task = sample_task();
    std::string compact;
    serialize_task_json(task, compact);
    EXPECT_EQ(compact, task_to_json(task));
    EXPECT_EQ(deserialize_task(compact).value(), task);

    const std::string value_text = write_json_compact(serialize_task_value(task));
    EXPECT_EQ(value_text.substr(0, 15), R"({"actualSec":12)");
    EXPECT_EQ(value_text.substr(value_text.size() - 16), R"("updatedAt":"b"})");
    // Objects compare by key and value without regard to order, so the sorted value equals the one
    // parsed from text in field order.
    EXPECT_EQ(serialize_task_value(task), nlohmann::json::parse(compact));
    EXPECT_EQ(serialize_task_list_value({task, task}).size(), 2u);

    std::string pretty;
    // The last argument is the nesting depth, at two spaces a level. At depth 1 the keys stand 4
    // spaces in and the closing brace 2, while the opening brace gets no indent, so the text can
    // follow a key or sit in a list whose indent is already written.
    serialize_task_pretty(task, pretty, 1);
    EXPECT_EQ(pretty.substr(0, 17), "{\n    \"id\": \"t1\",");
    EXPECT_NE(pretty.find("  \"subtasks\": [\n      {\n        \"id\": \"s1\",\n"),
              std::string::npos);
    EXPECT_EQ(pretty.substr(pretty.size() - 17), "      }\n    ]\n  }");
    EXPECT_EQ(deserialize_task(pretty).value(), task);

    Task bare = task;
    bare.subtasks.clear();
    std::string bare_pretty;
    serialize_task_pretty(bare, bare_pretty);
    EXPECT_NE(bare_pretty.find("\"subtasks\": []\n}"), std::string::npos);
    EXPECT_EQ(serialize_task_value(bare)["subtasks"], nlohmann::json::array());
}

// The list written straight from the records must be byte for byte what writing its value gives,
// for every kind of field: text that needs escapes or is not UTF-8, nulls, negative and extreme
// integers, tasks with and without subtasks, and the empty list.
TEST(Task, ListTextWrittenStraightEqualsTheWrittenValue) {
    Task full = sample_task();
    // The last bytes are not UTF-8: FF can start no sequence, and C3 needs a continuation byte
    // where the bracket stands.
    full.title = std::string("tab\t nl\n cr\r ff\f bs\b esc\x1b del\x7f \"q\" \\ /slash ") +
                 "中文 emoji \xF0\x9F\x98\x80 bad\xFF\xC3(";
    // The length is given because the constructor would otherwise stop at the zero byte and keep
    // `nul` alone.
    full.notes = std::string("nul\0byte", 8);
    full.start_at = "2026-03-01T09:00:00+00:00";
    full.recurrence = "daily";
    full.focus_started_at = "2026-03-01T09:30:00+00:00";
    full.attention_message = "看一下";
    full.source_app = "Claude Code";
    full.source_bundle_id = "";
    full.source_window_title = "~/proj — zsh";
    // With actual_sec below, this covers both ends of the 64-bit range. The lowest value has no
    // positive counterpart, so a writer that negates first would overflow.
    full.source_pid = std::numeric_limits<std::int64_t>::min();
    full.source_cwd = "/home/u/proj";
    full.actual_sec = std::numeric_limits<std::int64_t>::max();
    full.completed_at = "2026-03-01T11:00:00+00:00";
    full.deleted_at = "2026-03-02T08:00:00+00:00";
    full.subtasks.push_back(Subtask{"s2", "t1", "", false, 0, "d\u00e9"});
    Task bare;
    bare.id = "t2";
    bare.status = "completed";

    for (const std::vector<Task>& tasks :
         {std::vector<Task>{}, std::vector<Task>{bare}, std::vector<Task>{full, bare, full}}) {
        std::string straight = "prefix";
        append_task_list_value_text(tasks, straight);
        EXPECT_EQ(straight, "prefix" + write_json_compact(serialize_task_list_value(tasks)));
    }
}

TEST(Task, ListsFailWhole) {
    EXPECT_TRUE(deserialize_task_list("[]").value().empty());
    std::string second_bad = task_text();
    // Ten characters take the key, its value and the comma, so the second task remains valid JSON
    // and lacks only its id.
    second_bad.replace(second_bad.find(R"("id":"t1",)"), 10, "");
    const auto result = deserialize_task_list("[" + task_text() + "," + second_bad + "]");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().substr(0, 18), "missing field `id`");
}

TEST(Task, FieldVisitor) {
    // The index is the field's place in the declared order, the same that ArrayFormLengths uses
    // for elements. Matching is by exact case, so `Title` has no index.
    EXPECT_EQ(task_field_visitor("id"), 0u);
    EXPECT_EQ(task_field_visitor("focusState"), 12u);
    EXPECT_EQ(task_field_visitor("subtasks"), 25u);
    EXPECT_EQ(task_field_visitor("Title"), std::nullopt);
    EXPECT_EQ(default_focus_state(), "focusing");
}

}  // namespace
}  // namespace orvane
