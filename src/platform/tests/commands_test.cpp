// Registry dispatch and the bridge's argument texts.
#include "platform/commands.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvane {
namespace {

// Exercises the path of a command: the registry finds a handler by name, the handler answers
// through a Reply, and CommandArgs decodes single arguments or explains why it cannot. Error texts
// are compared in full, since callers receive them as they are. Calls built by this helper come
// from the window main, and run below carries them out for handlers that answer at once.
CommandCall call(std::string name, json args) { return {"main", std::move(name), std::move(args)}; }

// Works only for handlers that answer before dispatch returns, since the reply writes to a local
// variable by reference. The initial failure makes a missing answer visible as the text "no
// answer".
CommandResult run(const CommandRegistry& registry, CommandCall c) {
    CommandResult out = fail("no answer");
    registry.dispatch(std::move(c), Reply([&](CommandResult r) { out = std::move(r); }));
    return out;
}

TEST(CommandRegistry, UnknownNamesAndCaseAreNotFound) {
    CommandRegistry registry;
    registry.add("toggle_focus", [](const CommandCall&) { return CommandResult(json(1)); });
    EXPECT_EQ(run(registry, call("toggle_focus", json::object()))->value(), json(1));
    // Names must match exactly: other letter case, a trailing space and an empty name are all not
    // found, and the text repeats the name as given.
    for (std::string name : {"Toggle_Focus", "toggle_focus ", "", "missing"}) {
        auto answer = run(registry, call(name, json::object()));
        ASSERT_FALSE(answer) << name;
        EXPECT_EQ(answer.error(), "Command " + name + " not found");
    }
}

TEST(CommandRegistry, AsyncAnswerFromWorkerAndOnlyOnce) {
    CommandRegistry registry;
    std::thread worker;
    registry.add_async("slow", [&](CommandCall c, Reply reply) {
        // The handler returns before the thread is done, so the thread holds its own copies of the
        // call and the reply.
        worker = std::thread([c = std::move(c), reply] {
            reply(CommandValue(c.args["n"]));
            reply(fail("second answer"));  // ignored
        });
    });
    std::vector<CommandResult> answers;
    std::mutex mutex;
    registry.dispatch(call("slow", {{"n", 7}}), Reply([&](CommandResult r) {
                          // The reply runs on the worker thread, so the lock guards the vector in
                          // case answers arrive from more than one thread.
                          std::lock_guard<std::mutex> guard(mutex);
                          answers.push_back(std::move(r));
                      }));
    // Joining first ensures that both replies have been made before the answers are counted, and
    // ends the thread before its variable is destroyed.
    worker.join();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->value(), json(7));
}

TEST(CommandRegistry, ThrowingHandlerAnswersItsText) {
    CommandRegistry registry;
    // An exception must not escape dispatch; its what() text becomes the error.
    registry.add("boom",
                 [](const CommandCall&) -> CommandResult { throw std::runtime_error("kaput"); });
    auto answer = run(registry, call("boom", json::object()));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "kaput");
}

TEST(CommandValue, TextKeepsItsKeyOrder) {
    // The text is kept as given, with title before id, while value() gives access to the parsed
    // content.
    CommandValue value = CommandValue::from_text(R"({"title":"a","id":"b"})");
    EXPECT_EQ(value.text(), R"({"title":"a","id":"b"})");
    EXPECT_EQ(value.value()["id"], "b");
    // Invalid UTF-8 in a value never throws on the way out.
    EXPECT_EQ(CommandValue(json(std::string("a\xff"))).text(), "\"a\xEF\xBF\xBD\"");
}

TEST(CommandArgs, MissingRequiredKey) {
    // Another key is present, so the error is about the missing id and not about empty arguments.
    CommandCall c = call("toggle_focus", {{"logicalToday", "2026-01-01"}});
    auto id = CommandArgs(c).text("id");
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error(),
              "invalid args `id` for command `toggle_focus`: command toggle_focus missing "
              "required key id");
}

TEST(CommandArgs, TypeErrorsAndAbsentOptionals) {
    struct Case {
        json value;
        std::string kind;      // decoder
        std::string expected;  // "" = accepted
    };
    const std::string prefix = "invalid args `k` for command `cmd`: ";
    // Rows hold only the cause; the prefix is added when comparing. Null is refused by text but
    // accepted by the optional decoders. 18446744073709551615 is an integer beyond the i64 range,
    // so it is an invalid value, not an invalid type. Bytes run from 0 to 255, and 1.0 is refused
    // because it is a floating point number, although it is whole.
    const Case cases[] = {
        {"x", "text", ""},
        {nullptr, "text", "invalid type: unit value, expected a string"},
        {5, "text", "invalid type: integer `5`, expected a string"},
        {json::array(), "text", "invalid type: sequence, expected a string"},
        {json::object(), "text", "invalid type: map, expected a string"},
        {nullptr, "optional_text", ""},
        {true, "optional_text", "invalid type: boolean `true`, expected a string"},
        {1.5, "optional_text", "invalid type: floating point `1.5`, expected a string"},
        {"yes", "boolean", "invalid type: string \"yes\", expected a boolean"},
        {nullptr, "optional_boolean", ""},
        {3, "number", ""},
        {2.5, "number", ""},
        {"3", "number", "invalid type: string \"3\", expected f64"},
        {nullptr, "optional_number", ""},
        {-4, "optional_integer", ""},
        {1.5, "optional_integer", "invalid type: floating point `1.5`, expected i64"},
        {18446744073709551615ull, "optional_integer",
         "invalid value: integer `18446744073709551615`, expected i64"},
        {json::array({"a", "b"}), "texts", ""},
        {json::array({"a", 1}), "texts", "invalid type: integer `1`, expected a string"},
        {"a", "texts", "invalid type: string \"a\", expected a sequence"},
        {json::array({0, 255}), "optional_bytes", ""},
        {json::array({256}), "optional_bytes", "invalid value: integer `256`, expected u8"},
        {json::array({-1}), "optional_bytes", "invalid value: integer `-1`, expected u8"},
        {json::array({1.0}), "optional_bytes", "invalid type: floating point `1.0`, expected u8"},
    };
    for (const Case& c : cases) {
        CommandCall cc = call("cmd", {{"k", c.value}});
        CommandArgs args(cc);
        std::string error;
        // The decoders return different result types, so this takes any of them and keeps just the
        // error; success leaves it empty.
        auto take = [&](const auto& result) {
            if (!result) error = result.error();
        };
        // A new kind in the table needs its own line here. Without one no decoder runs, the error
        // stays empty, and a row that expects acceptance would pass untested.
        if (c.kind == "text") take(args.text("k"));
        if (c.kind == "optional_text") take(args.optional_text("k"));
        if (c.kind == "boolean") take(args.boolean("k"));
        if (c.kind == "optional_boolean") take(args.optional_boolean("k"));
        if (c.kind == "number") take(args.number("k"));
        if (c.kind == "optional_number") take(args.optional_number("k"));
        if (c.kind == "optional_integer") take(args.optional_integer("k"));
        if (c.kind == "texts") take(args.texts("k"));
        if (c.kind == "optional_bytes") take(args.optional_bytes("k"));
        EXPECT_EQ(error, c.expected.empty() ? "" : prefix + c.expected)
            << c.kind << " " << c.value.dump();
    }

    CommandCall empty = call("cmd", json::object());
    // The star unwraps the result, leaving the optional: an absent key is a success without a
    // value.
    EXPECT_EQ(*CommandArgs(empty).optional_text("k"), std::nullopt);
    EXPECT_EQ(*CommandArgs(empty).optional_integer("k"), std::nullopt);
    EXPECT_EQ(*CommandArgs(empty).optional_bytes("k"), std::nullopt);
    // A required number has no such empty form, so the absent key is an error.
    EXPECT_FALSE(CommandArgs(empty).number("k"));
}

TEST(CommandArgs, RecordReaderMessageBecomesTheCause) {
    CommandCall c = call("create_task", {{"input", json::object()}});
    // This reader refuses whatever it is given, so its message can be followed into the final
    // text.
    std::function<Result<int>(const json&)> reader = [](const json&) -> Result<int> {
        return fail("missing field `title`");
    };
    auto input = CommandArgs(c).record<int>("input", reader);
    ASSERT_FALSE(input);
    EXPECT_EQ(input.error(),
              "invalid args `input` for command `create_task`: missing field `title`");
    CommandCall none = call("create_task", json::object());
    // With the key absent, the missing-key text appears and not the reader's message about title.
    EXPECT_EQ(CommandArgs(none).record<int>("input", reader).error(),
              "invalid args `input` for command `create_task`: command create_task missing "
              "required key input");
}

TEST(CommandTexts, StateNotManaged) {
    EXPECT_EQ(state_not_managed("apiState", "get_ai_integration_info"),
              "state not managed for field `apiState` on command `get_ai_integration_info`");
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(CommandRegistry, DroppedReplyStillAnswers) {
    CommandRegistry registry;
    // Drops its Reply without calling it. When the last copy is gone, the registry's caller must
    // still get an answer, or a page would wait forever.
    registry.add_async("forgetful", [](CommandCall, Reply) {});
    // Starts as a success, so the check below can pass only if a failure was really delivered.
    CommandResult out = CommandValue(json("unset"));
    registry.dispatch(CommandCall{"main", "forgetful", json::object()},
                      Reply([&](CommandResult r) { out = std::move(r); }));
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), "command ended without an answer");
}

}  // namespace
}  // namespace orvane
