// The readers of the task inputs (parsed values) and of the local API's request bodies (text).
#include <gtest/gtest.h>

#include <string>

#include "records/api_bodies.h"
#include "records/task_inputs.h"

namespace orvane {
namespace {

using nlohmann::json;

// Pins down which inputs the record readers accept and the exact error texts they give for the
// rest. Readers of parsed values report a cause alone, while most errors of the body readers end
// in a line and column. The helper cuts the text at " at line" for checks that care about the
// cause only, and returns a text without a position whole. Expected records are built from
// defaults plus the fields under test, so a comparison also proves that no other field was
// touched.
std::string error_cause(const std::string& error) {
    return error.substr(0, error.find(" at line"));
}

// The object form matches keys exactly, needs `title` and `scheduledDate`, and treats null in an
// optional field as absent.
TEST(CreateTaskInput, ObjectForm) {
    // `estimated_min` and `Title` are not declared keys, since the written names are camelCase and
    // case matters. They are skipped without error, so the 5 does not reach the estimate.
    const auto minimal = create_task_input_from_value(
        json::parse(R"({"title":"T","scheduledDate":"2026-03-01","estimated_min":5,"Title":"x"})"));
    ASSERT_TRUE(minimal.has_value()) << minimal.error();
    CreateTaskInput expected;
    expected.title = "T";
    expected.scheduled_date = "2026-03-01";
    EXPECT_EQ(*minimal, expected);
    EXPECT_EQ(create_task_input_from_value(
                  json::parse(
                      R"({"title":"T","scheduledDate":"2026-03-01","priority":null,"notes":null})"))
                  .value(),
              *minimal);
    // A negative estimate passes because the reader checks the type and the 64-bit range, not
    // whether the number makes sense.
    EXPECT_EQ(create_task_input_visit_map_value(
                  json::parse(R"({"title":"T","scheduledDate":"d","estimatedMin":-5})"))
                  ->estimated_min,
              -5);

    // A wrong type is reported while the keys are being read, a missing field only after the last
    // key. That is why `{"priority":5}` complains about the integer and not about the missing
    // title. 30.0 is refused although it is whole, and 9223372036854775808 is one above the
    // largest signed 64-bit integer, so it fails as a value and not as a type.
    const std::pair<std::string, std::string> cases[] = {
        {"{}", "missing field `title`"},
        {R"({"title":"T"})", "missing field `scheduledDate`"},
        {R"({"title":null,"scheduledDate":"d"})", "invalid type: null, expected a string"},
        {R"({"title":"T","scheduledDate":5})", "invalid type: integer `5`, expected a string"},
        {R"({"title":"T","scheduledDate":"d","estimatedMin":30.0})",
         "invalid type: floating point `30.0`, expected i64"},
        {R"({"title":"T","scheduledDate":"d","estimatedMin":"30"})",
         "invalid type: string \"30\", expected i64"},
        {R"({"title":"T","scheduledDate":"d","estimatedMin":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"title":"T","scheduledDate":"d","priority":5,"dueAt":5})",
         "invalid type: integer `5`, expected a string"},
        {R"({"priority":5})", "invalid type: integer `5`, expected a string"},
        {"null", "invalid type: null, expected struct CreateTaskInput"},
        {"\"T\"", "invalid type: string \"T\", expected struct CreateTaskInput"},
    };
    for (const auto& [text, error] : cases) {
        EXPECT_EQ(create_task_input_from_value(json::parse(text)).error(), error) << text;
    }
}

TEST(CreateTaskInput, ArrayForm) {
    // Seven elements are enough: the last two, `recurrence` and `sourceApp`, may be left off the
    // end, but `scheduledDate` in seventh place may not.
    const auto seven =
        create_task_input_visit_seq(json::parse(R"(["T","P1",30,null,null,null,"d"])"));
    ASSERT_TRUE(seven.has_value()) << seven.error();
    EXPECT_EQ(seven->estimated_min, 30);
    EXPECT_EQ(seven->scheduled_date, "d");
    EXPECT_FALSE(seven->recurrence || seven->source_app);
    // The length in these errors is the zero-based place of the first missing element that has no
    // default, not the number of elements given. With three elements, place 3 (`startAt`) may be
    // missing, so the error names place 4 (`dueAt`). With five, place 5 (`notes`) may be missing
    // and the error names place 6 (`scheduledDate`). Too many elements are reported by the full
    // count, here 10.
    const std::pair<std::string, std::string> cases[] = {
        {"[]", "invalid length 0, expected struct CreateTaskInput with 9 elements"},
        {R"(["T","P1",30])", "invalid length 4, expected struct CreateTaskInput with 9 elements"},
        {R"(["T","P1",30,null,null])",
         "invalid length 6, expected struct CreateTaskInput with 9 elements"},
        {R"(["T",null,null,null,null,null,"d",null,null,null])",
         "invalid length 10, expected fewer elements in array"},
    };
    for (const auto& [text, error] : cases) {
        EXPECT_EQ(create_task_input_from_value(json::parse(text)).error(), error) << text;
    }
}

// Null has two meanings in this record: it leaves a plain optional field unset, but marks a
// Clearable field as cleared.
TEST(UpdateTaskInput, ThreeStates) {
    const auto only_id = update_task_input_from_value(json::parse(R"({"id":"x"})"));
    ASSERT_TRUE(only_id.has_value());
    UpdateTaskInput expected;
    expected.id = "x";
    EXPECT_EQ(*only_id, expected);
    // Nulls in the plain optional fields give the same record as leaving the keys out, so these
    // fields cannot be cleared through this input.
    EXPECT_EQ(update_task_input_from_value(
                  json::parse(R"({"id":"x","title":null,"priority":null,"scheduledDate":null})"))
                  .value(),
              *only_id);

    const auto cleared = update_task_input_visit_map_value(json::parse(
        R"({"id":"x","estimatedMin":null,"startAt":null,"dueAt":null,"notes":null,"recurrence":null})"));
    ASSERT_TRUE(cleared.has_value());
    EXPECT_TRUE(cleared->estimated_min.is_cleared() && cleared->start_at.is_cleared() &&
                cleared->due_at.is_cleared() && cleared->notes.is_cleared() &&
                cleared->recurrence.is_cleared());

    // The empty text and zero must count as set values. Treating them as absent or cleared would
    // lose an edit to an empty note or a zero estimate.
    const auto set =
        update_task_input_from_value(json::parse(R"({"id":"x","notes":"","estimatedMin":0})"));
    EXPECT_EQ(set->notes, Clearable<std::string>::set_to(""));
    EXPECT_EQ(set->estimated_min, Clearable<std::int64_t>::set_to(0));
    EXPECT_EQ(update_task_input_from_value(json::parse(R"({"title":"T","notes":"n"})")).error(),
              "missing field `id`");

    // Eight of nine elements are given. The nulls at the Clearable places clear, while
    // `recurrence`, left off the end, stays absent, so a short array does not clear it.
    const auto array =
        update_task_input_visit_seq(json::parse(R"(["x",null,null,null,null,null,null,null])"));
    ASSERT_TRUE(array.has_value());
    EXPECT_TRUE(array->estimated_min.is_cleared() && array->notes.is_cleared());
    EXPECT_FALSE(array->title || array->scheduled_date);
    EXPECT_TRUE(array->recurrence.is_absent());
    EXPECT_EQ(update_task_input_from_value(json::parse(R"(["x"])")).error(),
              "invalid length 1, expected struct UpdateTaskInput with 9 elements");
    // Places 3 to 6 are Clearable and default to absent, so the first missing element that counts
    // is `scheduledDate` at place 7. With only the id given, the check above already stops at
    // place 1, `title`.
    EXPECT_EQ(update_task_input_from_value(json::parse(R"(["x",null,null])")).error(),
              "invalid length 7, expected struct UpdateTaskInput with 9 elements");
    EXPECT_EQ(update_task_input_from_value(
                  json::parse(R"(["x",null,null,null,null,null,null,null,null,null])"))
                  .error(),
              "invalid length 10, expected fewer elements in array");
    EXPECT_EQ(update_task_input_from_value(true).error(),
              "invalid type: boolean `true`, expected struct UpdateTaskInput");
}

TEST(ApiCreateTaskRequest, Reads) {
    // `recurrence` is not a field of this request, so it is skipped and the result equals a record
    // with a title alone. Unlike CreateTaskInput, this request does not require a scheduled date.
    const auto minimal =
        deserialize_api_create_task_request(R"({"title":"T","recurrence":"daily"})");
    ASSERT_TRUE(minimal.has_value());
    ApiCreateTaskRequest expected;
    expected.title = "T";
    EXPECT_EQ(*minimal, expected);
    // The eighth element, `subtasks`, may be left off and then gives an empty list, the same as an
    // absent key.
    EXPECT_EQ(deserialize_api_create_task_request(R"(["T",null,null,null,null,null,null])").value(),
              *minimal);
    EXPECT_EQ(deserialize_api_create_task_request(R"(["T",null,5,null,null,null,"d",["a","b"]])")
                  ->subtasks,
              (std::vector<std::string>{"a", "b"}));
    // Columns count from 1. A wrong value is reported at its last byte, a repeated key at its
    // closing quote (column 20), and a missing field or short array at the closing bracket. Null
    // is refused for `subtasks` because its default covers only an absent key. A ninth element
    // fails as trailing characters at its first byte (column 39), where the readers of parsed
    // values would report a length.
    const std::pair<std::string, std::string> cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {R"({"title":"T","subtasks":null})",
         "invalid type: null, expected a sequence at line 1 column 28"},
        {R"({"title":"T","subtasks":[1]})",
         "invalid type: integer `1`, expected a string at line 1 column 26"},
        {R"({"notes":"n"})", "missing field `title` at line 1 column 13"},
        {R"({"title":"T","title":"U"})", "duplicate field `title` at line 1 column 20"},
        {R"(["T",null,null,null,null,null])",
         "invalid length 6, expected struct ApiCreateTaskRequest with 8 elements at line 1 column "
         "30"},
        {R"(["T",null,null])",
         "invalid length 3, expected struct ApiCreateTaskRequest with 8 elements at line 1 column "
         "15"},
        {R"(["T",null,null,null,null,null,null,[],1])", "trailing characters at line 1 column 39"},
        {"7", "invalid type: integer `7`, expected struct ApiCreateTaskRequest at line 1 column 1"},
    };
    for (const auto& [text, error] : cases) {
        EXPECT_EQ(deserialize_api_create_task_request(text).error(), error) << text;
    }
}

TEST(ApiUpdateTaskBody, Reads) {
    // Both keys hold null, yet `notes` becomes cleared and `title` stays none, because the type of
    // the field decides what null means.
    const auto notes = deserialize_api_update_task_body(R"({"notes":null,"title":null})");
    ASSERT_TRUE(notes.has_value());
    EXPECT_TRUE(notes->notes.is_cleared());
    EXPECT_FALSE(notes->title);
    EXPECT_TRUE(notes->estimated_min.is_absent() && notes->start_at.is_absent());
    EXPECT_EQ(deserialize_api_update_task_body("{}").value(), ApiUpdateTaskBody{});
    // All seven places are filled, so the Clearable fields are cleared here, unlike with the empty
    // object above, which leaves them absent.
    const auto nulls = deserialize_api_update_task_body("[null,null,null,null,null,null,null]");
    ASSERT_TRUE(nulls.has_value());
    EXPECT_TRUE(nulls->estimated_min.is_cleared() && nulls->due_at.is_cleared());
    EXPECT_FALSE(nulls->title || nulls->priority || nulls->scheduled_date);
    EXPECT_EQ(error_cause(deserialize_api_update_task_body("[]").error()),
              "invalid length 0, expected struct ApiUpdateTaskBody with 7 elements");
    EXPECT_EQ(error_cause(deserialize_api_update_task_body(R"(["a"])").error()),
              "invalid length 1, expected struct ApiUpdateTaskBody with 7 elements");
    // Places 2 to 5 are Clearable and may be missing, so two elements lead to an error at place 6,
    // `scheduledDate`.
    EXPECT_EQ(error_cause(deserialize_api_update_task_body(R"(["a",null])").error()),
              "invalid length 6, expected struct ApiUpdateTaskBody with 7 elements");
    // The repeated key is caught although the first value was null, so a cleared field counts as
    // already read.
    EXPECT_EQ(
        error_cause(deserialize_api_update_task_body(R"({"notes":null,"notes":"x"})").error()),
        "duplicate field `notes`");
}

// The one-field bodies and the notify body follow the same rules, with small differences in what
// may be missing.
TEST(SmallBodies, Read) {
    EXPECT_EQ(deserialize_complete_body("{}").value(), CompleteBody{});
    EXPECT_EQ(deserialize_complete_body(R"({"completed":null})").value(), CompleteBody{});
    EXPECT_EQ(deserialize_complete_body("[false]").value(), CompleteBody{false});
    EXPECT_EQ(deserialize_complete_body(R"({"completed":"true"})").error(),
              "invalid type: string \"true\", expected a boolean at line 1 column 19");
    // The object form may omit `completed`, but the array form needs its one element, even if that
    // element is null.
    EXPECT_EQ(deserialize_complete_body("[]").error(),
              "invalid length 0, expected struct CompleteBody with 1 element at line 1 column 2");
    // An empty mode is read as it stands; the reader does not check it against a set of known
    // modes.
    EXPECT_EQ(deserialize_defer_body(R"({"mode":""})").value(), DeferBody{""});
    EXPECT_EQ(deserialize_defer_body("{}").error(), "missing field `mode` at line 1 column 2");
    // The second element starts at column 6, which is where reading stops once the single field is
    // filled.
    EXPECT_EQ(deserialize_defer_body(R"(["a","b"])").error(),
              "trailing characters at line 1 column 6");
    // Blanks before and after the document are allowed, but a body of blanks alone, as below, ends
    // before a value is found.
    EXPECT_EQ(deserialize_add_subtask_body(" {\"title\":\"x\"} ").value(), AddSubtaskBody{"x"});
    EXPECT_EQ(deserialize_add_subtask_body("null").error(),
              "invalid type: null, expected struct AddSubtaskBody at line 1 column 4");
    EXPECT_EQ(deserialize_add_subtask_body("   ").error(),
              "EOF while parsing a value at line 1 column 3");

    EXPECT_EQ(deserialize_notify_body("{}").value(), NotifyBody{});
    EXPECT_EQ(deserialize_notify_body(R"({"sourcePid":-1,"autoFocus":false})")->source_pid, -1);
    EXPECT_EQ(deserialize_notify_body(R"({"sourcePid":12.5})").error(),
              "invalid type: floating point `12.5`, expected i64 at line 1 column 17");
    EXPECT_EQ(deserialize_notify_body(R"({"autoFocus":1})").error(),
              "invalid type: integer `1`, expected a boolean at line 1 column 14");
    // Four nulls fill places 0 to 3, so the error names place 4, the first one missing.
    EXPECT_EQ(error_cause(deserialize_notify_body("[null,null,null,null]").error()),
              "invalid length 4, expected struct NotifyBody with 10 elements");
}

TEST(BatchCreateRequest, Shapes) {
    // One list may mix tasks in object form and in array form, since each element is read on its
    // own.
    const auto bare =
        deserialize_batch_create_request(R"([{"title":"a"},["b",null,null,null,null,null,null]])");
    ASSERT_TRUE(bare.has_value()) << bare.error();
    EXPECT_EQ(bare->shape, BatchCreateRequest::Shape::list);
    ASSERT_EQ(bare->tasks.size(), 2u);
    EXPECT_EQ(bare->tasks[1].title, "b");

    // The undeclared key `x` is skipped, and `tasks` is found although it is not the first key.
    const auto wrapped =
        deserialize_batch_create_request(R"({"x":[1,2],"tasks":[{"title":"a"}]} )");
    ASSERT_TRUE(wrapped.has_value()) << wrapped.error();
    EXPECT_EQ(wrapped->shape, BatchCreateRequest::Shape::wrapped);
    EXPECT_EQ(wrapped->tasks.size(), 1u);
    EXPECT_TRUE(deserialize_batch_create_request("[]")->tasks.empty());
    EXPECT_TRUE(deserialize_batch_create_request(R"({"tasks":[]})")->tasks.empty());

    const std::string no_shape =
        "data did not match any variant of untagged enum BatchCreateRequest";
    // Valid JSON that fits neither shape gives this one text without a position. The inner cause
    // is lost: a task without a title, a repeated key and a null list all read alike.
    for (const char* text : {R"({"other":1})", R"({"tasks":null})", R"([{"notes":"n"}])", R"("s")",
                             R"([{"title":"a","title":"b"}])", R"({"tasks":[],"tasks":[]})", "5"}) {
        EXPECT_EQ(deserialize_batch_create_request(text).error(), no_shape) << text;
    }
    // Syntax is judged before shape, so broken JSON keeps its own cause and position, although the
    // element 1 is not a task either.
    EXPECT_EQ(deserialize_batch_create_request("[1 2]").error(),
              "expected `,` or `]` at line 1 column 4");
    EXPECT_EQ(deserialize_batch_create_request("[] x").error(),
              "trailing characters at line 1 column 4");
    EXPECT_EQ(deserialize_batch_create_request("").error(),
              "EOF while parsing a value at line 1 column 0");

    // Nesting counts every level of the body, undeclared keys included.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string element = R"({"title":"a","x":)" + deep + "}";
    EXPECT_EQ(error_cause(deserialize_batch_create_request("[" + element + "]").error()),
              "recursion limit exceeded");
    // The same element passes alone in the single-task reader, so the nesting under an undeclared
    // key is not limited there as it is in a batch.
    EXPECT_TRUE(deserialize_api_create_task_request(element).has_value());
}

}  // namespace
}  // namespace orvane
