// The window commands through the bridge: the capsule's layout, collapse and docking, the panel
// size reset, the capsule preview, sub-windows and the jump to a task's source window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/tests/app_fixture.h"
#include "records/ai_squad.h"

namespace orvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using json = nlohmann::json;

class WindowCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.app->source_windows = switcher;
        ASSERT_TRUE(f.setup());
        f.take_events();
    }

    // A task as an agent's notification leaves it: with its source and in the given state.
    std::string task_with_source(const SourceMetadata& source, const std::string& state) {
        std::string id =
            f.value("create_task",
                    {{"input", {{"title", "Review"}, {"scheduledDate", "2025-03-10"}}}})["id"];
        auto lock = f.app->db.get().value()->lock().value();
        EXPECT_TRUE(
            lock->set_focus_state(id, state, std::nullopt, source, Database::AutoFocus::off));
        f.take_events();
        return id;
    }
    json task(const std::string& id) {
        const json snapshot = f.value("get_snapshot", {{"logicalToday", "2025-03-10"}});
        for (const json& t : snapshot["todayTasks"]) {
            if (t["id"] == id) return t;
        }
        return nullptr;
    }

    AppFixture f;
    std::shared_ptr<FakeWindowActivation> switcher = std::make_shared<FakeWindowActivation>();
};

TEST_F(WindowCommandsTest, CapsuleCommandsShapeTheMainWindow) {
    EXPECT_EQ(f.value("set_window_mode", {{"mode", "capsule"}}), "capsule");
    ASSERT_TRUE(f.main_window->set_position({800, 500}));
    EXPECT_EQ(
        f.value("set_capsule_layout", {{"width", nullptr}, {"topExtra", 38}, {"bottomExtra", 100}}),
        "top");
    EXPECT_EQ(f.main_window->state().size, (LogicalSize{280, 172}));

    // A collapse without passivePeek; then back out peeking.
    EXPECT_EQ(f.value("set_capsule_collapsed", {{"collapsed", true}}), true);
    EXPECT_EQ(f.main_window->state().size, (LogicalSize{14, 96}));
    EXPECT_EQ(f.value("set_capsule_collapsed", {{"collapsed", false}, {"passivePeek", true}}),
              false);
    EXPECT_EQ(f.main_window->state().size, (LogicalSize{280, 74}));
    EXPECT_FALSE(f.main_window->state().focusable);

    ASSERT_TRUE(f.main_window->set_position({10, 300}));
    json docked = f.value("finish_capsule_drag");
    EXPECT_EQ(docked["capsuleDockEdge"], "left");
    EXPECT_EQ(docked["capsuleX"], 2);

    auto refused = f.call("set_capsule_layout", {{"topExtra", "high"}, {"bottomExtra", 0}});
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error(), ::testing::HasSubstr("topExtra"));
}

// A switch of shape, from the page, a shortcut or the tray alike, holds the window's view
// before the window takes the new shape: the page still shows the old view then. The window
// shows its page again once the page says it has drawn the view of the mode applied last.
TEST_F(WindowCommandsTest, AModeSwitchHoldsTheViewUntilThePageHasDrawnTheNewOne) {
    auto held = [&] { return f.main_window->state().view_held; };
    ASSERT_FALSE(held());
    f.main_window->clear_operations();
    EXPECT_EQ(f.value("set_window_mode", {{"mode", "capsule"}}), "capsule");
    EXPECT_TRUE(held());
    const auto ops = f.main_window->operations();
    const auto hold = std::find(ops.begin(), ops.end(), "hold_view");
    ASSERT_NE(hold, ops.end());
    EXPECT_LT(hold, std::find(ops.begin(), ops.end(), "set_size")) << "held after the reshape";
    EXPECT_GT(f.main_window->state().view_hold_limit.count(), 0) << "a hold that never ends";

    // A report of the view being left, late from an earlier switch, is not the new view.
    EXPECT_EQ(f.value("main_view_drawn", {{"mode", "panel"}}), nullptr);
    EXPECT_TRUE(held());
    EXPECT_EQ(f.value("main_view_drawn", {{"mode", "capsule"}}), nullptr);
    EXPECT_FALSE(held());

    // The same mode again changes no view: nothing to hold.
    f.main_window->clear_operations();
    EXPECT_EQ(f.value("set_window_mode", {{"mode", "capsule"}}), "capsule");
    EXPECT_THAT(f.main_window->operations(), ::testing::Not(::testing::Contains("hold_view")));

    // Two switches in a row wait for the last one's view.
    EXPECT_EQ(f.value("set_window_mode", {{"mode", "panel"}}), "panel");
    EXPECT_EQ(f.value("set_window_mode", {{"mode", "capsule"}}), "capsule");
    EXPECT_EQ(f.value("main_view_drawn", {{"mode", "panel"}}), nullptr);
    EXPECT_TRUE(held());
    EXPECT_EQ(f.value("main_view_drawn", {{"mode", "capsule"}}), nullptr);
    EXPECT_FALSE(held());

    // A report of no mode, or of one the window has not, is refused and releases nothing.
    EXPECT_EQ(f.value("set_window_mode", {{"mode", "panel"}}), "panel");
    for (const json& args : {json::object(), json{{"mode", 3}}, json{{"mode", "Panel"}}}) {
        auto refused = f.call("main_view_drawn", args);
        ASSERT_FALSE(refused) << args.dump();
        EXPECT_THAT(refused.error(), ::testing::HasSubstr("mode")) << args.dump();
        EXPECT_TRUE(held());
    }
}

TEST_F(WindowCommandsTest, PanelSizeResetAnswersTheSavedSettings) {
    ASSERT_TRUE(f.main_window->set_size({700, 900}));
    f.main_window->fire({WindowEventKind::CloseRequested, {}, {}});
    EXPECT_EQ(f.value("get_settings")["panelWidth"], 700);
    f.take_events();
    json reset = f.value("reset_panel_size");
    EXPECT_EQ(reset["panelWidth"], nullptr);
    EXPECT_EQ(reset["panelHeight"], nullptr);
    EXPECT_EQ(f.main_window->state().size, (LogicalSize{460, 680}));
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated"));
}

TEST_F(WindowCommandsTest, CapsulePreviewIsShownStoredAndHidden) {
    json payload = {{"kind", "size"}, {"capsuleSize", "large"}, {"dockEdge", "whatever"},
                    {"opacity", 0.9}, {"locale", "en"},         {"runId", 5}};
    json shown = f.value("show_capsule_preview", {{"payload", payload}});
    EXPECT_EQ(shown["dockEdge"], "none");
    EXPECT_EQ(shown["runId"], 5);
    EXPECT_EQ(f.value("get_capsule_preview"), shown);
    auto preview = f.desktop.fake_window("capsule-preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->state().position, (LogicalPosition{1556, 48}));
    EXPECT_THAT(f.take_events(), ElementsAre("capsule-preview-data", "capsule-preview-data"));

    // Switching to the capsule hides the preview.
    EXPECT_EQ(f.value("set_window_mode", {{"mode", "capsule"}}), "capsule");
    EXPECT_EQ(f.value("get_capsule_preview"), nullptr);
    EXPECT_FALSE(preview->state().visible);
}

TEST_F(WindowCommandsTest, SubWindowsOpenOnAPageRoute) {
    EXPECT_EQ(f.value("open_sub_window", {{"label", "notes"},
                                          {"route", "/index.html?view=notes"},
                                          {"title", "Notes"},
                                          {"width", nullptr},
                                          {"height", 300}}),
              nullptr);
    auto notes = f.desktop.fake_window("notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->state().definition.url, "index.html?view=notes");
    EXPECT_EQ(notes->state().size, (LogicalSize{520, 300}));
}

TEST_F(WindowCommandsTest, JumpBringsTheSourceWindowForwardAndEndsTheWaitForAttention) {
    SourceMetadata source;
    source.source_app = "Code";
    source.source_window_title = "orvane — editor";
    source.source_pid = 4242;
    const std::string id = task_with_source(source, "needs_attention");

    EXPECT_EQ(f.value("jump_to_source_window", {{"id", id}}), "Code");
    EXPECT_THAT(switcher->targets(), ElementsAre(WindowTarget{4242, "orvane — editor", "Code"}));
    EXPECT_EQ(task(id)["focusState"], "focusing");
    EXPECT_THAT(f.take_events(), ElementsAre("tasks-updated"));

    // A task that waits for something else keeps its state, and nothing is announced.
    const std::string waiting = task_with_source(source, "waiting");
    EXPECT_EQ(f.value("jump_to_source_window", {{"id", waiting}}), "Code");
    EXPECT_EQ(task(waiting)["focusState"], "waiting");
    EXPECT_THAT(f.take_events(), IsEmpty());
}

TEST_F(WindowCommandsTest, AJumpThatFailsChangesNothing) {
    SourceMetadata source;
    source.source_bundle_id = "com.example.term";  // counts as metadata, finds nothing by itself
    const std::string id = task_with_source(source, "needs_attention");
    switcher->set_answer(fail(kSourceWindowGone));
    auto refused = f.call("jump_to_source_window", {{"id", id}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Source window no longer available");
    EXPECT_THAT(switcher->targets(), ElementsAre(WindowTarget{std::nullopt, "", ""}));
    EXPECT_EQ(task(id)["focusState"], "needs_attention");
    EXPECT_THAT(f.take_events(), IsEmpty());
}

TEST_F(WindowCommandsTest, JumpLabelsAndWhatCountsAsSourceMetadata) {
    struct Case {
        const char* what;
        SourceMetadata source;
        std::optional<std::string> label;  // none: refused without a lookup
    };
    const Case cases[] = {
        {"the title when there is no application",
         {std::nullopt, std::nullopt, "Build", std::nullopt, std::nullopt},
         "Build"},
        {"only a process id",
         {std::nullopt, std::nullopt, std::nullopt, 77, std::nullopt},
         "source window"},
        {"a zero process id still counts",
         {std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt},
         "source window"},
        {"only the working directory",
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "/src"},
         std::nullopt},
        {"blank texts", {" ", "\t", "  ", std::nullopt, "/src"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::size_t before = switcher->targets().size();
        const std::string id = task_with_source(c.source, "focusing");
        auto answer = f.call("jump_to_source_window", {{"id", id}});
        if (c.label) {
            ASSERT_TRUE(answer) << c.what << ": " << answer.error();
            EXPECT_EQ(answer->value(), *c.label) << c.what;
            EXPECT_EQ(switcher->targets().size(), before + 1) << c.what;
        } else {
            ASSERT_FALSE(answer) << c.what;
            EXPECT_EQ(answer.error(), "No source window metadata recorded for this task") << c.what;
            EXPECT_EQ(switcher->targets().size(), before) << c.what << ": nothing looked up";
        }
    }

    auto missing = f.call("jump_to_source_window", {{"id", "no-such-task"}});
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error(), ::testing::HasSubstr("task not found"));
    f.app->db.get().value()->poison();
    EXPECT_EQ(f.call("jump_to_source_window", {{"id", "x"}}).error(), "db lock poisoned");
}

}  // namespace
}  // namespace orvane
