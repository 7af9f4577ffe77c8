// The command table through the bridge on the in-memory desktop, against a temporary store:
// results, error texts, argument decoding and the events each command sends.
#include "app/command_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <stdexcept>
#include <string>

#include "app/task_commands.h"
#include "app/tests/app_fixture.h"
#include "records/settings.h"

namespace orvane {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test gets its own temporary data directory and an application that has finished set-up. The
// clock stands still at noon UTC on 2025-03-10, which is 13:00 in the fixture's Berlin zone, so
// that date serves as today unless a test advances the clock.
class CommandTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(f.setup());
        f.take_events();  // the start-up's "window-mode-changed"
    }

    // The default date equals the logical today the tests ask for, so the task shows up in
    // `todayTasks`. Each call leaves one "tasks-updated" with the main window, which is why tests
    // that count events call take_events() afterwards.
    json create(const std::string& title, const std::string& date = "2025-03-10") {
        return f.value("create_task", {{"input", {{"title", title}, {"scheduledDate", date}}}});
    }

    AppFixture f;
};

// The fifty-three commands of the pages, and the installed-font list, the shortcut status and
// the main view's drawn report this desktop adds.
TEST(CommandTableShape, HoldsTheFiftySixCommandsByExactName) {
    // Constructing the fixture installs the table; the set-up step is not run, so only the shape
    // of the table is under test here.
    AppFixture f;
    std::set<std::string> names;
    // The set drops repeated names while the table keeps its length: with one name twice, the
    // table could still hold 56 rows but the set only 55.
    for (const CommandRow& row : command_table()) names.insert(std::string(row.name));
    EXPECT_EQ(command_table().size(), 56u);
    EXPECT_EQ(names.size(), 56u) << "a name is in the table twice";
    auto registered = f.registry.names();
    // Comparing sets ignores the order of registration and catches both a row that was not
    // registered and a command registered without a row.
    EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()), names);

    // One capital letter is enough to miss, so names are matched by exact case.
    auto unknown = f.call("Get_snapshot", {{"logicalToday", "2025-03-10"}});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "Command Get_snapshot not found");
}

TEST(CommandTableShape, StoreCommandsBeforeSetUpNameTheMissingState) {
    AppFixture f;
    auto answer = f.call("get_snapshot", {{"logicalToday", "2025-03-10"}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "state not managed for field `state` on command `get_snapshot`");
    // The given state comes before the page arguments.
    answer = f.call("toggle_focus");
    // This call also lacks the required `id`. Getting the state error and not the missing-key
    // error shows which check runs first.
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "state not managed for field `state` on command `toggle_focus`");
}

// A body on a worker that throws answers the page with the exception's text, and the process
// goes on to answer the next call.
TEST_F(CommandTableTest, ABodyThatThrowsOnAWorkerRejectsThePagesPromiseWithItsText) {
    // The reply arrives on another thread, so it is carried back through a promise.
    std::promise<CommandResult> answered;
    CommandBody throws = [](AppContext&, const CommandCall&) -> CommandResult {
        throw std::runtime_error("the disk went away");
    };
    // The throwing body is passed in directly, so no real command has to be made to fail; the name
    // only fills in the call.
    run_on_worker(f.app, throws, CommandCall{"main", "export_data", json::object()},
                  Reply([&](CommandResult answer) { answered.set_value(std::move(answer)); }));
    auto future = answered.get_future();
    // The wait is bounded so that a lost reply shows up as a failed assertion and not as a test
    // that hangs.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    CommandResult answer = future.get();
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), "the disk went away");
    EXPECT_TRUE(f.call("get_snapshot", {{"logicalToday", "2025-03-10"}}).has_value());
}

TEST_F(CommandTableTest, TaskLifeThroughTheBridgeAnnouncesEachChangeOnce) {
    // The padding is deliberate: the stored title comes back without the outer spaces and keeps
    // the inner one.
    json task = create("  Write report ");
    EXPECT_EQ(task["title"], "Write report");
    EXPECT_EQ(task["status"], "pending");
    EXPECT_EQ(task["subtasks"], json::array());
    EXPECT_THAT(f.take_events(), ElementsAre("tasks-updated"));
    // take_events() also clears the window's list, so later counts start from zero.
    EXPECT_EQ(f.main_window->events().size(), 0u);

    const std::string id = task["id"];
    json updated =
        f.value("update_task", {{"input", {{"id", id}, {"notes", "draft"}, {"estimatedMin", 30}}}});
    EXPECT_EQ(updated["notes"], "draft");
    EXPECT_EQ(updated["estimatedMin"], 30);

    json subtask = f.value("add_subtask", {{"taskId", id}, {"title", "outline"}});
    EXPECT_EQ(subtask["taskId"], id);
    EXPECT_EQ(subtask["completed"], false);
    json focused = f.value("toggle_focus", {{"id", id}});
    EXPECT_EQ(focused["isFocused"], true);
    // Completing a focused task takes it out of focus in the same operation, so this needs no
    // separate call and no extra event.
    json done = f.value("toggle_complete", {{"id", id}});
    EXPECT_EQ(done["status"], "completed");
    EXPECT_EQ(done["isFocused"], false);
    // Four changes were made since the last take: update, add subtask, toggle focus and toggle
    // complete. One entry for each means that a change is neither missed nor announced twice.
    EXPECT_THAT(f.take_events(),
                ElementsAre("tasks-updated", "tasks-updated", "tasks-updated", "tasks-updated"));

    json snapshot = f.value("get_snapshot", {{"logicalToday", "2025-03-10"}});
    EXPECT_EQ(snapshot["logicalToday"], "2025-03-10");
    ASSERT_EQ(snapshot["todayTasks"].size(), 1u);
    EXPECT_EQ(snapshot["todayTasks"][0]["subtasks"][0]["title"], "outline");
    EXPECT_TRUE(snapshot.contains("settings"));
    EXPECT_TRUE(snapshot.contains("backupStatus"));
    EXPECT_THAT(f.take_events(), IsEmpty()) << "reading the snapshot announces nothing";
}

// The page's reads run beside the writer: a change that holds the store (an agent's batch of
// thousands) keeps neither the snapshot, the settings nor the history from the page, and what
// they read is the last committed state.
TEST_F(CommandTableTest, ThePagesReadsDoNotWaitForTheWriter) {
    create("Committed before the writer is held");
    // The lock sits in an optional so that it can be released at a chosen moment before the end of
    // the scope.
    std::optional<Result<Guarded<Database>::Lock>> held(f.app->db.get().value()->lock());
    ASSERT_TRUE(*held);
    // The reads run on a second thread, so that a read which does wait for the lock leaves this
    // thread free to time out and let go.
    auto reads = std::async(std::launch::async, [&] {
        return std::vector<json>{f.value("get_snapshot", {{"logicalToday", "2025-03-10"}}),
                                 f.value("get_settings"), f.value("list_recent_tasks")};
    });
    const bool answered = reads.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The lock must go before the assertion. A failed assertion leaves the function, and the
    // future from std::async blocks in its destructor until the reads end; with the lock still
    // held, reads that wait for it would never end.
    held.reset();
    ASSERT_TRUE(answered) << "a read waited for the writer's lock";
    const std::vector<json> answers = reads.get();
    ASSERT_EQ(answers[0]["todayTasks"].size(), 1u);
    EXPECT_EQ(answers[0]["todayTasks"][0]["title"], "Committed before the writer is held");
    EXPECT_TRUE(answers[1].contains("language"));
    EXPECT_EQ(answers[2].size(), 1u);
}

TEST_F(CommandTableTest, EveryWindowHearsTheChange) {
    WindowDefinition quick_capture;
    quick_capture.label = "quick-capture";
    auto second = f.desktop.create_window(quick_capture);
    ASSERT_TRUE(second);
    create("Call Ana");
    auto heard = f.desktop.fake_window("quick-capture")->events();
    ASSERT_EQ(heard.size(), 1u);
    // The event carries no data, so its payload is the JSON text "null"; a page has to read the
    // store again to learn what changed.
    EXPECT_EQ(heard[0], (ReceivedEvent{"tasks-updated", "null"}));
}

TEST_F(CommandTableTest, ArgumentErrorsNameKeyAndCommandAndChangeNothing) {
    // This task is the witness for the end of the test: after all the refused calls it must still
    // be the only one, and not in focus.
    const std::string id = create("Plan")["id"];
    f.take_events();

    struct Case {
        const char* command;
        json args;
        const char* error;
    };
    // A missing key and a key holding null are different errors for a required argument, as the
    // first two rows show. The remaining type errors quote the value as it was sent, and a
    // fraction is refused where a whole number is expected.
    const Case cases[] = {
        {"toggle_focus", json::object(),
         "invalid args `id` for command `toggle_focus`: command toggle_focus missing required key "
         "id"},
        {"toggle_focus",
         {{"id", nullptr}},
         "invalid args `id` for command `toggle_focus`: invalid type: unit value, expected a "
         "string"},
        {"set_focus_state",
         {{"id", id}, {"focusState", "waiting"}, {"attentionMessage", 5}},
         "invalid args `attentionMessage` for command `set_focus_state`: invalid type: integer "
         "`5`, expected a string"},
        {"set_task_completed",
         {{"id", id}, {"completed", "yes"}},
         "invalid args `completed` for command `set_task_completed`: invalid type: string "
         "\"yes\", expected a boolean"},
        {"list_recent_tasks",
         {{"days", 1.5}},
         "invalid args `days` for command `list_recent_tasks`: invalid type: floating point "
         "`1.5`, expected i64"},
        {"reorder_tasks",
         {{"orderedIds", "abc"}},
         "invalid args `orderedIds` for command `reorder_tasks`: invalid type: string \"abc\", "
         "expected a sequence"},
        {"set_window_mode", json::object(),
         "invalid args `mode` for command `set_window_mode`: command set_window_mode missing "
         "required key mode"},
    };
    for (const Case& c : cases) {
        auto answer = f.call(c.command, c.args);
        ASSERT_FALSE(answer) << c.command;
        EXPECT_EQ(answer.error(), c.error);
    }
    // The title is missing inside the nested record. Only the start of the text is pinned, because
    // the remainder describes the field within the input and not the argument itself.
    auto bad_input = f.call("create_task", {{"input", {{"scheduledDate", "2025-03-10"}}}});
    ASSERT_FALSE(bad_input);
    EXPECT_THAT(bad_input.error(),
                ::testing::StartsWith("invalid args `input` for command `create_task`: "));

    EXPECT_THAT(f.take_events(), IsEmpty());
    json snapshot = f.value("get_snapshot", {{"logicalToday", "2025-03-10"}});
    ASSERT_EQ(snapshot["todayTasks"].size(), 1u);
    EXPECT_EQ(snapshot["todayTasks"][0]["isFocused"], false);
}

TEST_F(CommandTableTest, OptionalArgumentsReadMissingAndNullAsNone) {
    // The three calls below walk one optional argument through its forms: a text that is stored,
    // an explicit null, and no key at all.
    const std::string id = create("Review")["id"];
    // Extra keys are ignored.
    json waiting = f.value("set_focus_state", {{"id", id},
                                               {"focusState", "waiting"},
                                               {"attentionMessage", "build"},
                                               {"logicalToday", "2025-03-10"}});
    EXPECT_EQ(waiting["attentionMessage"], "build");
    EXPECT_EQ(waiting["isFocused"], false) << "automatic focus stays off";
    // The call before stored "build", so a null result shows that the null argument overwrote the
    // old message and did not leave it in place.
    json cleared = f.value("set_focus_state",
                           {{"id", id}, {"focusState", "waiting"}, {"attentionMessage", nullptr}});
    EXPECT_EQ(cleared["attentionMessage"], nullptr);
    json again = f.value("set_focus_state", {{"id", id}, {"focusState", "needs_attention"}});
    EXPECT_EQ(again["focusState"], "needs_attention");
    EXPECT_EQ(again["attentionMessage"], nullptr);

    json recent = f.value("list_recent_tasks", {{"days", nullptr}});
    ASSERT_EQ(recent.size(), 1u);
    // The value is still decoded, as 1.5 is refused for this command, but the store call behind it
    // takes no number of days.
    EXPECT_EQ(f.value("list_recent_tasks", {{"days", 1}}), recent) << "days does not filter";
}

TEST_F(CommandTableTest, StoreErrorsPassUnchangedWithoutEvents) {
    std::vector<std::string> ids;
    // Five tasks against a limit of four: `ids[0]` to `ids[3]` take the places in focus, and
    // `ids[4]` is left over for the refused call.
    for (int i = 0; i < 5; ++i) ids.push_back(create("Task " + std::to_string(i))["id"]);
    for (int i = 0; i < 4; ++i) f.value("toggle_focus", {{"id", ids[i]}});
    f.take_events();

    struct Case {
        const char* command;
        json args;
        std::string error;
    };
    // The texts are compared whole because pages receive the store's wording as it is, without the
    // "invalid args" prefix that decoding errors carry. The arguments here all decode correctly;
    // it is the store that refuses them.
    const Case cases[] = {
        {"toggle_focus", {{"id", ids[4]}}, "最多同时专注 4 项任务，请先移出或完成其中一项"},
        {"create_task",
         {{"input", {{"title", "  "}, {"scheduledDate", "2025-03-10"}}}},
         "任务标题不能为空"},
        {"rollover_tasks",
         {{"action", "keep"}, {"ids", json::array()}, {"logicalToday", "2025-03-10"}},
         "unknown rollover action: keep"},
        {"defer_task",
         {{"id", ids[0]}, {"mode", "later"}, {"logicalToday", "2025-03-10"}},
         "unknown defer mode: later"},
        {"add_subtask", {{"taskId", ids[0]}, {"title", " "}}, "子任务标题不能为空"},
    };
    for (const Case& c : cases) {
        auto answer = f.call(c.command, c.args);
        ASSERT_FALSE(answer) << c.command;
        EXPECT_EQ(answer.error(), c.error);
    }
    // Failed operations send nothing, so a page is not made to reload for a change that did not
    // happen.
    EXPECT_THAT(f.take_events(), IsEmpty());
    // Only the start is compared for unknown ids; the text that follows is the detail of the
    // failed lookup.
    auto toggled = f.call("toggle_subtask", {{"subtaskId", "nope"}});
    ASSERT_FALSE(toggled);
    EXPECT_THAT(toggled.error(), ::testing::StartsWith("subtask not found: "));
    auto restored = f.call("restore_task", {{"id", "missing"}});
    ASSERT_FALSE(restored);
    EXPECT_THAT(restored.error(), ::testing::StartsWith("task not found (missing): "));
}

TEST_F(CommandTableTest, NullResultsStillAnnounce) {
    const std::string id = create("Sort")["id"];
    f.take_events();
    // The order matters: the calls share one task, and the deletion comes last so that the
    // rollover still works on a live task. The unknown subtask and the two empty lists check that
    // a successful call with nothing to do is announced like any other.
    const std::pair<const char*, json> calls[] = {
        {"delete_subtask", {{"subtaskId", "no-such-subtask"}}},
        {"reorder_tasks", {{"orderedIds", json::array()}}},
        {"reorder_subtasks", {{"taskId", id}, {"orderedIds", json::array()}}},
        {"rollover_tasks",
         {{"action", "move_all"}, {"ids", json::array({id})}, {"logicalToday", "2025-03-11"}}},
        {"soft_delete_task", {{"id", id}}},
    };
    for (const auto& [command, args] : calls) {
        EXPECT_EQ(f.value(command, args), nullptr) << command;
        // Taking the events inside the loop ties one event to one command; a total at the end
        // could hide one command sending two and another none.
        EXPECT_THAT(f.take_events(), ElementsAre("tasks-updated")) << command;
    }
    EXPECT_EQ(f.value("list_recent_tasks"), json::array()) << "deleted tasks are not listed";
    // The deletion is soft, so the same id can be brought back, and its deletion time is cleared.
    EXPECT_EQ(f.value("restore_task", {{"id", id}})["deletedAt"], nullptr);
    // "tomorrow" is counted from the logical today sent with the call: 2025-03-10 gives
    // 2025-03-11.
    EXPECT_EQ(f.value("defer_task", {{"id", id},
                                     {"mode", "tomorrow"},
                                     {"logicalToday", "2025-03-10"}})["scheduledDate"],
              "2025-03-11");
}

TEST_F(CommandTableTest, PoisonedStoreLockFailsStoreCommandsButQuitStillEnds) {
    create("Keep");
    f.take_events();
    // The poisoning cannot be undone by a later call here, so everything that needs a working
    // store has to come before it.
    f.app->db.get().value()->poison();

    // Two reads and two changes are tried. The reads matter because they can run beside a writer
    // that holds the lock, and still they must report a poisoned store.
    for (const auto& [command, args] : std::vector<std::pair<std::string, json>>{
             {"get_snapshot", {{"logicalToday", "2025-03-10"}}},
             {"create_task", {{"input", {{"title", "x"}, {"scheduledDate", "2025-03-10"}}}}},
             {"delete_subtask", {{"subtaskId", "x"}}},
             {"get_settings", json::object()}}) {
        auto answer = f.call(command, args);
        ASSERT_FALSE(answer) << command;
        EXPECT_EQ(answer.error(), "db lock poisoned");
    }
    EXPECT_THAT(f.take_events(), IsEmpty());

    // Quitting normally writes to the store first, pausing focus and saving the window's place.
    // With the store unusable it must still answer null and end with code 0, or the user could not
    // leave the application.
    EXPECT_EQ(f.value("quit_app"), nullptr);
    EXPECT_EQ(f.desktop.quit_code(), 0);
}

TEST_F(CommandTableTest, QuitPausesRunningFocusAndEndsWithCodeZero) {
    const std::string id = create("Deep work")["id"];
    f.value("toggle_focus", {{"id", id}});
    // The clock moves only when told to, so the focus time below is exact: 25 minutes are 25 * 60
    // = 1500 seconds.
    f.clock->advance(std::chrono::minutes(25));
    f.take_events();

    EXPECT_EQ(f.value("quit_app"), nullptr);
    EXPECT_EQ(f.desktop.quit_code(), 0);
    // Only the saved window place is announced.
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated"));

    // The in-memory desktop only records the exit code, so the store can still be read after
    // quitting to see what was saved.
    json snapshot = f.value("get_snapshot", {{"logicalToday", "2025-03-10"}});
    const json& task = snapshot["todayTasks"][0];
    EXPECT_EQ(task["isFocused"], true) << "paused, still in focus";
    // No start time together with a filled `actualSec` is what a pause looks like: the elapsed
    // time has been moved into the total and nothing is running.
    EXPECT_EQ(task["focusStartedAt"], nullptr);
    EXPECT_EQ(task["actualSec"], 25 * 60);
}

TEST_F(CommandTableTest, PresentationDoNotDisturbHidesAndBringsBackTheMainWindow) {
    EXPECT_EQ(f.value("set_presentation_dnd", {{"enabled", true}}), nullptr);
    // The window is hidden, not closed, so it goes on receiving events; both changes are found in
    // its list below.
    EXPECT_FALSE(f.main_window->state().visible);
    EXPECT_EQ(f.value("set_presentation_dnd", {{"enabled", false}}), nullptr);
    EXPECT_TRUE(f.main_window->state().visible);
    auto heard = f.main_window->events();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], (ReceivedEvent{"presentation-dnd-changed", "true"}));
    EXPECT_EQ(heard[1], (ReceivedEvent{"presentation-dnd-changed", "false"}));
}

TEST_F(CommandTableTest, WindowModeAndClickThroughGoThroughTheWindowFeatures) {
    EXPECT_EQ(f.value("set_window_mode", {{"mode", "capsule"}}), "capsule");
    // An unknown mode is not an error: it falls back to "panel", and the answer tells the page
    // which mode really applies.
    EXPECT_EQ(f.value("set_window_mode", {{"mode", "anything"}}), "panel");
    // The fallback is what gets saved, not the text the page sent.
    EXPECT_EQ(f.value("get_settings")["windowMode"], "panel");
    EXPECT_EQ(f.value("set_click_through", {{"enabled", true}}), true);
    EXPECT_TRUE(f.main_window->state().ignore_cursor_events);
    auto heard = f.main_window->events();
    // Exactly three events: saving the mode sends no separate "settings-updated", and reading the
    // settings sends nothing.
    ASSERT_EQ(heard.size(), 3u);
    // Payloads are JSON text, so a string arrives with its quotes while a boolean does not.
    EXPECT_EQ(heard[0], (ReceivedEvent{"window-mode-changed", "\"capsule\""}));
    EXPECT_EQ(heard[1], (ReceivedEvent{"window-mode-changed", "\"panel\""}));
    EXPECT_EQ(heard[2], (ReceivedEvent{"click-through-changed", "true"}));
}

TEST_F(CommandTableTest, ReminderPopupActionsStartFocusDeferAndReportStoreErrors) {
    const std::string id = create("Stretch")["id"];
    f.take_events();
    // The task id is taken as JSON and not as a string so that a card without a task can be
    // written as null.
    auto action = [&](const char* name, json task_id, bool preview) {
        return f.value("handle_reminder_popup_action", {{"action", name},
                                                        {"kind", "task"},
                                                        {"id", "alert-1"},
                                                        {"taskId", task_id},
                                                        {"isPreview", preview},
                                                        {"logicalToday", "2025-03-10"}});
    };
    EXPECT_EQ(action("focus_task", id, false), nullptr);
    EXPECT_EQ(
        f.value("get_snapshot", {{"logicalToday", "2025-03-10"}})["todayTasks"][0]["isFocused"],
        true);
    // The store change is announced before the action is reported, so a page that handles the
    // report can already know that the tasks have changed.
    EXPECT_THAT(f.take_events(), ElementsAre("tasks-updated", "reminder-popup-action"));

    // Focusing a task whose timer runs already leaves it running.
    const std::string started = f.value(
        "get_snapshot", {{"logicalToday", "2025-03-10"}})["todayTasks"][0]["focusStartedAt"];
    EXPECT_EQ(action("focus_task", id, false), nullptr);
    EXPECT_EQ(f.value("get_snapshot",
                      {{"logicalToday", "2025-03-10"}})["todayTasks"][0]["focusStartedAt"],
              started);
    // Both events are sent again although the timer did not change: the action succeeded, and
    // success is what is announced.
    EXPECT_THAT(f.take_events(), ElementsAre("tasks-updated", "reminder-popup-action"));

    // A store error reaches the page after the card hid, and nothing is announced.
    auto missing = f.call("handle_reminder_popup_action", {{"action", "defer_1h"},
                                                           {"kind", "task"},
                                                           {"id", "alert-1"},
                                                           {"taskId", "missing"},
                                                           {"isPreview", false},
                                                           {"logicalToday", "2025-03-10"}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "task not found (missing): Query returned no rows");
    EXPECT_THAT(f.take_events(), IsEmpty());
    // A preview or a card without a task only reports.
    EXPECT_EQ(action("defer_1h", id, true), nullptr);
    EXPECT_EQ(action("focus_task", nullptr, false), nullptr);
    auto heard = f.main_window->events();
    // Two events for two calls, with no "tasks-updated" between them, show that neither call
    // changed the store.
    ASSERT_EQ(heard.size(), 2u);
    // The report repeats five of the fields that were sent and leaves out `logicalToday`. A
    // missing task stays an explicit null, and the order of the keys is part of the comparison.
    EXPECT_EQ(
        heard[1],
        (ReceivedEvent{
            "reminder-popup-action",
            R"({"action":"focus_task","kind":"task","id":"alert-1","taskId":null,"isPreview":false})"}));
    f.take_events();

    // Left to the end because store commands fail from here on. The failed action must not be
    // reported either, or pages would act on something that did not happen.
    f.app->db.get().value()->poison();
    auto poisoned = f.call("handle_reminder_popup_action", {{"action", "focus_task"},
                                                            {"kind", "task"},
                                                            {"id", "a"},
                                                            {"taskId", id},
                                                            {"isPreview", false},
                                                            {"logicalToday", "2025-03-10"}});
    ASSERT_FALSE(poisoned);
    EXPECT_EQ(poisoned.error(), "db lock poisoned");
    EXPECT_THAT(f.take_events(), IsEmpty());
}

TEST_F(CommandTableTest, SavingSettingsKeepsOrMakesTheTokenNormalisesAndTellsEveryWindow) {
    const std::string stored = f.value("get_settings")["aiApiToken"];
    // A complete default record is the starting point, so the lines below are the only deliberate
    // departures from it.
    json sent = json::parse(settings_to_json(settings_default()));
    // Spaces alone count as an empty token.
    sent["aiApiToken"] = "   ";
    sent["opacity"] = 2;
    sent["rolloverHour"] = 9;
    sent["windowMode"] = "tiny";
    sent["aiApiEnabled"] = false;

    json saved = f.value("save_settings", {{"settings", sent}});
    EXPECT_EQ(saved["aiApiToken"], stored) << "an empty token keeps the stored one";
    // Values out of range are pulled to the nearest allowed one and do not fail the save: opacity
    // 2 becomes 1.0 and rollover hour 9 becomes 6. The unknown window mode becomes "panel".
    EXPECT_EQ(saved["opacity"], 1.0);
    EXPECT_EQ(saved["rolloverHour"], 6);
    EXPECT_EQ(saved["windowMode"], "panel");
    auto heard = f.main_window->events();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "settings-updated");
    // The answer, the event's payload and a later read must agree, so each window ends up with the
    // normalised record and not with what was sent.
    EXPECT_EQ(json::parse(heard[0].payload), saved);
    EXPECT_EQ(f.value("get_settings"), saved);
    // Switching the API off has to take effect with the save itself, without a restart; the file
    // in the data directory is the visible sign of it.
    EXPECT_FALSE(std::filesystem::exists(data_dir_below(f.dir.path()) / "api.json"))
        << "the local API follows the saved switch";

    // A token a page sends never replaces the stored one: tokens are made natively.
    sent["aiApiToken"] = " spaced ";
    EXPECT_EQ(f.value("save_settings", {{"settings", sent}})["aiApiToken"], stored);
}

TEST_F(CommandTableTest, APagesOlderRecordDoesNotPutTheWindowBack) {
    // The record has to be read before the window moves and changes mode, since its age is the
    // point of the test.
    json loaded = f.value("get_settings");  // what the page holds
    ASSERT_TRUE(f.main_window->set_position({321, 123}));
    f.main_window->fire({WindowEventKind::Unfocused, {}, {}});  // saves the place
    EXPECT_EQ(f.value("set_window_mode", {{"mode", "capsule"}}), "capsule");

    loaded["sortMode"] = "manual";
    // These two window fields are changed on purpose to values that differ from the stored ones;
    // the stored ones must win, while the changed sort mode is accepted.
    loaded["windowMode"] = "panel";
    loaded["capsuleDockEdge"] = "right";
    json saved = f.value("save_settings", {{"settings", loaded}});
    EXPECT_EQ(saved["sortMode"], "manual");
    EXPECT_EQ(saved["windowMode"], "capsule");
    // The place comes from the save on losing focus. The page's record was read before that and
    // still holds the earlier place.
    EXPECT_EQ(saved["panelX"], 321);
    EXPECT_EQ(saved["panelY"], 123);
    EXPECT_EQ(saved["capsuleDockEdge"], "none");
}

TEST_F(CommandTableTest, OnlyWebAddressesAreOpenedAndThenTrimmed) {
    std::vector<std::string> opened;
    // The opener is replaced by one that only records, so no browser starts and the exact text
    // handed over can be checked.
    f.app->open_url = [&opened](const std::string& url) -> Status {
        opened.push_back(url);
        return {};
    };
    // The address is wrapped in a space, an ideographic space and a newline. All three are removed
    // before opening, while the space inside the address is kept.
    EXPECT_EQ(f.value("open_external_url", {{"url", " \u3000https://example.org/a b\n"}}), nullptr);
    // Only the beginning of the text is tested, so a bare scheme with no host passes.
    EXPECT_EQ(f.value("open_external_url", {{"url", "http://"}}), nullptr);
    // The scheme is compared by exact case, so the capital form is refused, and so is an empty
    // text. The last entry shows that leading space does not help another scheme through.
    for (const char* refused : {"HTTPS://example.org", "ftp://example.org", "mailto:a@b.c", "",
                                "javascript:alert(1)", " file:///etc/passwd"}) {
        auto answer = f.call("open_external_url", {{"url", refused}});
        ASSERT_FALSE(answer) << refused;
        EXPECT_EQ(answer.error(), "Only http/https URLs are supported");
    }
    // Only the two accepted calls reached the opener; the refused ones stopped before it.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a b", "http://"}));

    f.app->open_url = [](const std::string&) -> Status { return fail("open url: no handler"); };
    auto failed = f.call("open_external_url", {{"url", "https://example.org"}});
    ASSERT_FALSE(failed);
    // The opener's own error reaches the page word for word.
    EXPECT_EQ(failed.error(), "open url: no handler");
}

TEST_F(CommandTableTest, PopupPayloadsAreNullUntilShown) {
    EXPECT_EQ(f.value("get_reminder_popup"), nullptr);
    EXPECT_EQ(f.value("get_capsule_preview"), nullptr);
    // Hiding a popup that is not shown succeeds, so a page need not ask first.
    EXPECT_EQ(f.value("hide_reminder_popup"), nullptr);
}

TEST_F(CommandTableTest, CaptureClipboardShortcutAndFileRowsReachTheirBodies) {
    // Dialogs cancelled, as the fake answers by default.
    EXPECT_EQ(f.value("export_to_file", {{"format", "md"}, {"logicalToday", "2025-03-10"}}),
              nullptr);
    // A cancelled import is reported as zero imported items, where the two cancelled saves answer
    // null.
    EXPECT_EQ(f.value("import_from_file"), 0);
    EXPECT_EQ(f.value("save_share_image", {{"bytesBase64", "AAE="}, {"defaultName", "a.png"}}),
              nullptr);
    // The missing bytes are reported by the command's body in its own words, not by the argument
    // decoder with its "invalid args" prefix.
    EXPECT_EQ(f.call("save_share_image", {{"defaultName", "a.png"}}).error(), "missing image data");
    // Three dialogs for four calls: the export, the import and the first image. The image call
    // without data failed before it asked the user for a place.
    EXPECT_EQ(f.desktop.fake_file_dialogs().asked().size(), 3u);

    f.desktop.fake_clipboard().set("note");
    EXPECT_EQ(f.value("read_clipboard_text"), "note");
    EXPECT_EQ(f.value("set_quick_capture_expanded", {{"expanded", true}}), nullptr);
    // The set-up of this fixture starts no shortcut service.
    EXPECT_EQ(
        f.call("update_shortcuts",
               {{"quickCapture", "Alt+Q"}, {"clickThrough", "Alt+L"}, {"toggleMode", "Alt+M"}})
            .error(),
        "the global shortcut service is not running");
    // None took, and the pages are told why.
    const json refused = {{"error", "no global-shortcut service on this desktop"},
                          {"registered", false}};
    const json status = f.value("get_shortcut_status");
    for (const char* slot : {"quickCapture", "clickThrough", "toggleMode"}) {
        ASSERT_TRUE(status.contains(slot)) << slot;
        EXPECT_EQ(status[slot]["error"], refused["error"]) << slot;
        EXPECT_EQ(status[slot]["registered"], false) << slot;
    }
    // The slot still names its configured shortcut although it could not be registered, so a page
    // can show the shortcut next to the reason.
    EXPECT_EQ(status["quickCapture"]["shortcut"], "Alt+Space");
    // This fixture creates only the main window, so the popup whose place would be saved does not
    // exist.
    EXPECT_EQ(f.call("save_reminder_popup_position").error(), "reminder-popup window not found");
    EXPECT_THAT(f.take_events(), IsEmpty());
}

TEST_F(CommandTableTest, InstalledFontsComeFromTheDesktopsListOrSayWhyNot) {
    auto refused = f.call("list_local_fonts");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "listing the installed fonts is not supported on this platform");

    // The font list is a replaceable function on the application, so the result does not depend on
    // the fonts of the machine running the test.
    f.app->installed_fonts = [] {
        return Result<std::vector<std::string>>(std::vector<std::string>{"Inter", "思源宋体"});
    };
    EXPECT_EQ(f.value("list_local_fonts"), json::array({"Inter", "思源宋体"}));

    f.app->installed_fonts = [] { return Result<std::vector<std::string>>(fail("list fonts: x")); };
    auto failed = f.call("list_local_fonts");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "list fonts: x");
    EXPECT_THAT(f.take_events(), IsEmpty());
}

TEST(CommandTableShape, AiSquadCommandsNeedTheLocalApiState) {
    AppFixture f;
    // Without set-up the local API's state is missing too. The error names `apiServer`, where the
    // task commands name `state`.
    auto answer = f.call("list_ai_squad_sessions");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              "state not managed for field `apiServer` on command `list_ai_squad_sessions`");
}

TEST_F(CommandTableTest, AiSquadSessionsAreReportedListedAndDismissed) {
    json session = f.value(
        "upsert_ai_squad_event",
        {{"event", {{"sessionId", "s-1"}, {"tool", "codex"}, {"status", "needs_approval"}}}});
    EXPECT_EQ(session["sessionId"], "s-1");
    EXPECT_THAT(f.take_events(), ElementsAre("ai-squad-updated"));

    json listed = f.value("list_ai_squad_sessions", {{"quietFilter", false}});
    // The list comes inside an object under "sessions", not as a bare array.
    ASSERT_TRUE(listed.contains("sessions"));
    EXPECT_EQ(listed["sessions"].size(), 1u);

    // An unknown session answers false and is not an error, and since nothing was removed, nothing
    // is announced.
    EXPECT_EQ(f.value("dismiss_ai_squad_session", {{"sessionId", "unknown"}}), false);
    EXPECT_THAT(f.take_events(), IsEmpty());
    EXPECT_EQ(f.value("dismiss_ai_squad_session", {{"sessionId", "s-1"}}), true);
    auto heard = f.main_window->events();
    ASSERT_EQ(heard.size(), 1u);
    // The payload names the dismissed session, so a page can remove that one entry without asking
    // for the whole list.
    EXPECT_EQ(heard[0], (ReceivedEvent{"ai-squad-updated", R"({"dismissed":"s-1"})"}));
}

// Records, for each event, whether another thread could take the store lock while it was sent.
class LockProbeSink final : public EventSink {
  public:
    // The guard is kept by reference and is used by the threads started in `emit`, so it must
    // outlive both the sink and its pending futures.
    explicit LockProbeSink(DbGuard& db) : m_db(db) {}
    void emit(std::string_view event, const nlohmann::json&) override {
        // The attempt has to come from another thread, since the one sending the event is the one
        // that may hold the lock. The lock is taken only for this expression and released again at
        // once.
        auto other = std::async(std::launch::async, [this] { return m_db.lock().has_value(); });
        // A free lock is taken well within 100 ms and the future is ready; a held one leaves it
        // waiting, so a timeout is recorded as not free.
        const bool free =
            other.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
        sent.push_back({std::string(event), free});
        // The other thread gets the lock once the command releases it; collected by the test.
        pending.push_back(std::move(other));
    }
    // The event's name, and whether the lock was free when it was sent.
    std::vector<std::pair<std::string, bool>> sent;
    std::vector<std::future<bool>> pending;

  private:
    DbGuard& m_db;
};

TEST_F(CommandTableTest, TasksUpdatedIsSentWhileTheStoreIsStillLocked) {
    DbGuard& db = *f.app->db.get().value();
    LockProbeSink probe(db);
    CreateTaskInput input;
    input.title = "Probe";
    input.scheduled_date = "2025-03-10";
    // The shared helper is called directly and not through a command, because this is where the
    // probe can take the place of the application's own event sink.
    auto task = with_store(db, &probe, [&](Database& store) { return store.create_task(input); });
    ASSERT_TRUE(task);
    // By now the helper has returned and released the lock, so the waiting threads can finish. A
    // true result shows that the lock was only busy during the event and neither stuck nor
    // poisoned.
    for (auto& other : probe.pending) EXPECT_TRUE(other.get());
    ASSERT_EQ(probe.sent.size(), 1u);
    EXPECT_EQ(probe.sent[0].first, "tasks-updated");
    EXPECT_FALSE(probe.sent[0].second) << "the page's reload must wait for the finished change";
}

}  // namespace
}  // namespace orvane
