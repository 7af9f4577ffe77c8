// The bridge over the fake desktop: grants per window, built-in operations, events to every window.
#include <gtest/gtest.h>

#include <thread>

#include "config/capabilities.h"
#include "config/main_window.h"
#include "platform/builtin_operations.h"
#include "platform/fake_desktop.h"

namespace orvane {
namespace {

// Sends calls through FakeDesktop as a page would and compares the answers with the state that the
// fake windows, notifications and dialogs recorded. A call passes the check of label and page
// origin first; then it reaches either an application command or a built-in operation, and each
// stage has its own refusal text. The later tests cover events, posted tasks, page addresses and
// the message format without going through a command. Windows made by this helper start hidden, so
// a test can tell that a show call took effect.
WindowDefinition window_named(std::string label) {
    WindowDefinition d;
    d.label = std::move(label);
    d.visible = false;
    return d;
}

// Gives each test a fresh desktop with one window per granted pattern. The registry is declared
// before the desktop, so it is built first and destroyed last.
class BridgeTest : public ::testing::Test {
  protected:
    BridgeTest() {
        // Returns the arguments and the caller's label, so a test sees exactly what the bridge
        // handed to the handler.
        commands.add("echo", [](const CommandCall& c) {
            return CommandResult(CommandValue(json{{"args", c.args}, {"caller", c.window_label}}));
        });
        commands.add("refuse", [](const CommandCall&) -> CommandResult {
            return fail("最多同时专注 4 项任务，请先移出或完成其中一项");
        });
        desktop = std::make_unique<FakeDesktop>(commands);
        // The patterns are used as window labels just as they stand. Tests below look up main,
        // quick-capture, reminder-popup and capsule-preview by name, so those must stay in the
        // list.
        for (std::string_view label : kGrantedWindowPatterns) {
            EXPECT_TRUE(desktop->create_window(window_named(std::string(label))));
        }
    }
    CommandRegistry commands;
    std::unique_ptr<FakeDesktop> desktop;
};

TEST_F(BridgeTest, ApplicationCommandsOpenToEveryWindowAnswersUnchanged) {
    // This label is outside the granted patterns, yet application commands must still answer it.
    ASSERT_TRUE(desktop->create_window(window_named("scratch")));
    for (std::string label : {"main", "quick-capture", "scratch"}) {
        // The null argument must arrive as null; dropping it would change the echoed object.
        auto answer = desktop->invoke(label, "echo", {{"id", "x"}, {"extra", nullptr}});
        ASSERT_TRUE(answer) << label;
        EXPECT_EQ(answer->value(),
                  (json{{"args", {{"id", "x"}, {"extra", nullptr}}}, {"caller", label}}));
    }
    auto refused = desktop->invoke("main", "refuse");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "最多同时专注 4 项任务，请先移出或完成其中一项");
    // Command names are matched with their case, so Echo does not find echo.
    EXPECT_EQ(desktop->invoke("main", "Echo").error(), "Command Echo not found");
}

TEST_F(BridgeTest, GrantedOperationsRunFromTheFourWindowsOnly) {
    ASSERT_TRUE(desktop->create_window(window_named("scratch")));
    for (std::string_view label : kGrantedWindowPatterns) {
        auto answer = desktop->invoke(label, "plugin:window|start_dragging");
        EXPECT_TRUE(answer) << label << ": " << answer.error();
        // A count of exactly 1 on each window shows that the drag went to the caller. Had all
        // calls landed on one window, that one would count more and the others 0.
        EXPECT_EQ(desktop->fake_window(label)->state().drag_count, 1);
    }
    // Besides operations that are left out of the grant, the list has a granted name in other
    // letter case and an unknown module. All get the same refusal, so the answer does not tell
    // whether an operation exists.
    const char* refused[] = {"plugin:window|close",
                             "plugin:window|set_always_on_top",
                             "plugin:global-shortcut|register",
                             "plugin:global-shortcut|unregister_all",
                             "plugin:window|Start_Dragging",
                             "plugin:nothing|at_all"};
    for (std::string_view label : kGrantedWindowPatterns) {
        for (const char* op : refused) {
            auto answer = desktop->invoke(label, op);
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error(), std::string("Command ") + op + " not allowed by ACL");
        }
    }
    // The refusal comes before the operation runs, so the window's state is untouched.
    EXPECT_FALSE(desktop->fake_window("main")->state().always_on_top);
    // A window under another label gets no built-in operation, but every application command.
    for (std::string_view op : granted_operations()) {
        EXPECT_EQ(desktop->invoke("scratch", op).error(), acl_refusal(op));
    }
    EXPECT_EQ(desktop->fake_window("scratch")->state().drag_count, 0);
    EXPECT_TRUE(desktop->invoke("scratch", "echo"));
}

TEST_F(BridgeTest, RemotePagesReachNothing) {
    // The label main is granted and the same call succeeds from a local page, so the origin alone
    // causes this refusal.
    EXPECT_EQ(
        desktop->invoke("main", "plugin:window|start_dragging", json::object(), PageOrigin::Remote)
            .error(),
        "Command plugin:window|start_dragging not allowed by ACL");
    // For a remote page the check covers application commands too, although these need no grant
    // when called locally.
    EXPECT_EQ(desktop->invoke("main", "echo", json::object(), PageOrigin::Remote).error(),
              "Command echo not allowed by ACL");
    EXPECT_EQ(desktop->fake_window("main")->state().drag_count, 0);
}

TEST_F(BridgeTest, GrantedButUnsupportedOperationsSayNotSupported) {
    for (const char* op : {"plugin:tray|new", "plugin:menu|popup", "plugin:path|join",
                           "plugin:dialog|open", "plugin:autostart|enable"}) {
        // These names pass the grant check and fail at the next stage, which is why the text
        // differs from the ACL refusal.
        auto answer = desktop->invoke("main", op);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), std::string(op) + " is not supported on this platform");
    }
    // Every supported operation is a granted one: nothing runs that the grant leaves out.
    BuiltinOperations builtins(*desktop);
    // Each supported operation adds 1 to the count. The bound is a floor, so supporting more
    // operations does not break the test.
    int supported = 0;
    for (std::string_view op : granted_operations()) supported += builtins.supports(op);
    EXPECT_GT(supported, 30);
}

TEST_F(BridgeTest, WindowOperationsActOnTheCaller) {
    // This pointer is kept for the whole test; it reads the state and later injects a failure into
    // the same window.
    auto window = desktop->fake_window("quick-capture");
    EXPECT_TRUE(desktop->invoke("quick-capture", "plugin:window|show"));
    // Whole and fractional numbers are both accepted for a size, here 500 and 300.5.
    EXPECT_TRUE(desktop->invoke("quick-capture", "plugin:window|set_size",
                                {{"value", {{"width", 500}, {"height", 300.5}}}}));
    // Negative coordinates are valid positions and must not be clamped to 0.
    EXPECT_TRUE(desktop->invoke("quick-capture", "plugin:window|set_position",
                                {{"value", {{"x", -20}, {"y", 40}}}}));
    EXPECT_TRUE(desktop->invoke("quick-capture", "plugin:window|set_ignore_cursor_events",
                                {{"value", true}}));
    FakeWindowState state = window->state();
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.size, (LogicalSize{500, 300.5}));
    EXPECT_EQ(state.position, (LogicalPosition{-20, 40}));
    EXPECT_TRUE(state.ignore_cursor_events);
    // The other window stays hidden, so show acted on the caller alone.
    EXPECT_FALSE(desktop->fake_window("main")->state().visible);

    EXPECT_EQ(desktop->invoke("quick-capture", "plugin:window|outer_position")->value(),
              (json{{"x", -20.0}, {"y", 40.0}}));
    EXPECT_EQ(desktop->invoke("quick-capture", "plugin:window|is_visible")->value(), json(true));
    auto monitor = desktop->invoke("main", "plugin:window|current_monitor");
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->value()["workArea"]["size"], (json{{"width", 1920.0}, {"height", 1040.0}}));

    // Argument and window errors are the bridge's texts; nothing changes.
    EXPECT_EQ(
        desktop->invoke("main", "plugin:window|set_size", {{"value", {{"width", 1}}}}).error(),
        "invalid args `height` for command `plugin:window|set_size`: command "
        "plugin:window|set_size missing required key height");
    // A label argument picks the target in place of the caller: main is open, but the call still
    // fails because gone is not.
    EXPECT_EQ(desktop->invoke("main", "plugin:window|show", {{"label", "gone"}}).error(),
              "window `gone` not found");
    // From here set_size on this window fails with the given text, which must reach the page
    // unchanged.
    window->fail_operation("set_size", "no display");
    EXPECT_EQ(desktop
                  ->invoke("quick-capture", "plugin:window|set_size",
                           {{"value", {{"width", 1}, {"height", 1}}}})
                  .error(),
              "no display");
    // The failed call asked for 1 by 1; the size from the earlier successful call must remain.
    EXPECT_EQ(window->state().size, (LogicalSize{500, 300.5}));
}

TEST_F(BridgeTest, NotificationsAndMessageBoxes) {
    EXPECT_EQ(desktop->invoke("main", "plugin:notification|is_permission_granted")->value(),
              json(true));
    EXPECT_EQ(desktop->invoke("main", "plugin:notification|request_permission")->value(),
              "granted");
    // The title holds markup on purpose: it must reach the notification service character for
    // character, neither stripped nor escaped.
    ASSERT_TRUE(desktop->invoke("reminder-popup", "plugin:notification|notify",
                                {{"options", {{"title", "<b>Due</b>"}, {"body", "写周报"}}}}));
    auto shown = desktop->fake_notifications().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "<b>Due</b>");
    EXPECT_EQ(shown[0].body, "写周报");

    // The answer is set before the call, because the fake dialog needs it when the box is asked
    // for.
    desktop->fake_dialogs().set_answer(std::string("Cancel"));
    auto answer =
        desktop->invoke("main", "plugin:dialog|message",
                        {{"message", "Delete?"}, {"buttons", "OkCancel"}, {"kind", "warning"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value(), "Cancel");
    auto asked = desktop->fake_dialogs().asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(asked[0].kind, MessageKind::Warning);
    // The call passes no parent, so the label comes from the window that made it.
    EXPECT_EQ(asked[0].parent_label, "main");
    // An unknown button set is an error; it does not fall back to a default box.
    EXPECT_FALSE(
        desktop->invoke("main", "plugin:dialog|message", {{"message", "x"}, {"buttons", "Maybe"}}));
}

TEST_F(BridgeTest, ListenHandsOutIdsAndNeedsAnEventName) {
    auto first = desktop->invoke("main", "plugin:event|listen",
                                 {{"event", "tasks-updated"}, {"handler", 1}});
    auto second = desktop->invoke("main", "plugin:event|listen",
                                  {{"event", "tasks-updated"}, {"handler", 2}});
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Two listeners of one window for one event still get separate ids, so each can be removed on
    // its own.
    EXPECT_NE(first->value(), second->value());
    EXPECT_TRUE(desktop->invoke("main", "plugin:event|unlisten",
                                {{"event", "tasks-updated"}, {"eventId", 1}}));
    // Without arguments there is no event name, so the call is refused.
    EXPECT_FALSE(desktop->invoke("main", "plugin:event|listen"));
}

TEST_F(BridgeTest, EventsReachEveryOpenWindowFromAnyThread) {
    desktop->emit("tasks-updated", nullptr);
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&, i] { desktop->emit("ai-activity", json{{"n", i}}); });
    }
    // Joining before the next emit fixes the order: the four thread events take positions 1 to 4
    // and settings-updated lands at 5.
    for (auto& t : senders) t.join();
    // The payload is given as ready JSON text and must be delivered as written, with opacity
    // before language.
    desktop->emit_text("settings-updated", R"({"opacity":0.9,"language":"auto"})");
    // Closing this window before the last emit shows that sending to the remaining ones still
    // works; the loop below leaves it out.
    ASSERT_TRUE(desktop->fake_window("capsule-preview")->close());
    desktop->emit("window-mode-changed", "capsule");

    for (std::string label : {"main", "quick-capture", "reminder-popup"}) {
        auto events = desktop->fake_window(label)->events();
        // One event before the threads, four from them and two after make 7. Positions 1 to 4 are
        // not compared, since the threads may finish in any order.
        ASSERT_EQ(events.size(), 7u) << label;
        EXPECT_EQ(events[0], (ReceivedEvent{"tasks-updated", "null"}));
        EXPECT_EQ(events[5],
                  (ReceivedEvent{"settings-updated", R"({"opacity":0.9,"language":"auto"})"}));
        // Payloads arrive as JSON text, so the string capsule is received with its quotes.
        EXPECT_EQ(events[6], (ReceivedEvent{"window-mode-changed", "\"capsule\""}));
    }
    // A closed window is no longer found, and its label is free to be used again.
    EXPECT_EQ(desktop->window("capsule-preview"), nullptr);
    // A window opened later does not get earlier events.
    ASSERT_TRUE(desktop->create_window(window_named("capsule-preview")));
    EXPECT_TRUE(desktop->fake_window("capsule-preview")->events().empty());
}

TEST_F(BridgeTest, LabelsAreUniqueAndCloseIsReported) {
    EXPECT_EQ(desktop->create_window(window_named("main")).error(),
              "a window with label `main` already exists");
    std::vector<WindowEventKind> seen;
    // This pointer keeps the window object usable after close, so the calls below get an error
    // text. The vector is declared first because the handler writes to it by reference.
    auto main = desktop->window("main");
    main->set_event_handler([&](const WindowEvent& e) { seen.push_back(e.kind); });
    ASSERT_TRUE(main->close());
    // Closing reports Destroyed exactly once and nothing else.
    EXPECT_EQ(seen, std::vector<WindowEventKind>{WindowEventKind::Destroyed});
    EXPECT_EQ(main->show().error(), "window closed");
    // Through the desktop the lookup by label fails first, so the text differs from the one given
    // by the window itself.
    EXPECT_EQ(desktop->invoke("main", "plugin:window|show").error(), "window `main` not found");
}

TEST_F(BridgeTest, PostedTasksRunInOrder) {
    std::vector<int> order;
    // The inner task is posted while the first one runs, when the second is already queued, so it
    // goes to the end and the order is 1, 2, 3. A single run_posted call must also run tasks added
    // meanwhile.
    desktop->post([&] {
        order.push_back(1);
        desktop->post([&] { order.push_back(3); });
    });
    desktop->post([&] { order.push_back(2); });
    desktop->run_posted();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    desktop->quit(0);
    // The first exit code wins: after quit(0), quit(3) changes nothing.
    desktop->quit(3);
    EXPECT_EQ(desktop->quit_code(), 0);
}

TEST(BridgeWire, OnlyOurOwnPagesAreLocal) {
    // A path gives the same kind of address with or without its leading slash.
    EXPECT_EQ(page_url("index.html?view=quick-capture"),
              "orvane://localhost/index.html?view=quick-capture");
    EXPECT_EQ(page_url("/index.html"), "orvane://localhost/index.html");
    struct Case {
        const char* url;
        bool ours;
    };
    // After localhost the address must end or go on with a slash or question mark. A bare prefix
    // comparison would also accept localhost.evil and localhost:8080. The scheme is compared with
    // its case.
    const Case cases[] = {
        {"orvane://localhost/index.html", true},
        {"orvane://localhost", true},
        {"orvane://localhost/?view=x", true},
        {"orvane://localhost?view=x", true},
        {"orvane://localhost.evil/", false},
        {"orvane://localhost:8080/", false},
        {"orvane://other/index.html", false},
        {"http://localhost/index.html", false},
        {"about:blank", false},
        {"ORVANE://localhost/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_page_url(c.url), c.ours) << c.url;
}

TEST(BridgeWire, MessagesAndReplies) {
    auto call = parse_bridge_message("main", R"({"cmd":"toggle_focus","args":{"id":"a"}})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->window_label, "main");
    EXPECT_EQ(call->name, "toggle_focus");
    EXPECT_EQ(call->args, (json{{"id", "a"}}));
    // A message without args yields an empty object, so handlers can look up keys without checking
    // for null.
    EXPECT_EQ(parse_bridge_message("main", R"({"cmd":"get_settings"})")->args, json::object());
    // In order: empty text, a message that is no object, a command name that is no string, args
    // that are no object, and JSON that is cut off.
    for (const char* bad : {"", "[]", "{\"cmd\":3}", "{\"cmd\":\"x\",\"args\":[1]}", "{\"cmd\":"}) {
        EXPECT_FALSE(parse_bridge_message("main", bad)) << bad;
    }
    // Ready JSON text goes into the reply as it stands, so b stays before a.
    EXPECT_EQ(encode_bridge_reply(CommandValue::from_text(R"({"b":1,"a":2})")),
              R"({"ok":true,"value":{"b":1,"a":2}})");
    EXPECT_EQ(encode_bridge_reply(fail("db lock poisoned")),
              R"({"ok":false,"error":"db lock poisoned"})");
}

}  // namespace
}  // namespace orvane
