// An agent's road end to end: real store, real server, events through a recording sink.
#include <gtest/gtest.h>

#include "api_server/local_api.h"
#include "api_server/tests/raw_client.h"

namespace orvane {
namespace {

using nlohmann::json;

// Plays an agent's requests against a real store and server, and checks both the answers and the
// events they cause. The sink writes events into one log in the order they are emitted, and the
// test keeps its own pointer to the sink to read them. The requests build on each other: the
// notify step needs a task made by the batch, and event positions count on from the earlier steps.
// Events can be checked right after an answer because they are emitted before it is sent.
class RecordingSink final : public EventSink {
  public:
    void emit(std::string_view event, const json& payload) override {
        log.add(std::string(event), payload);
    }
    testing::EventLog log;
};

TEST(AgentRoad, NotifyIsSeenByThePagesBeforeTheAgentGetsItsAnswer) {
    testing::TempDir dir;
    auto sink = std::make_shared<RecordingSink>();
    DbState db = make_db_state(Database::open(dir.path()).value());
    auto api = new_api_server_state(dir.path(), db, sink);
    // Port 0 lets the system pick a free port, so the real one has to be read back after the
    // start. The last value is the token that the send helper passes.
    ASSERT_TRUE(api->start({true, 0, "road"}));
    const std::uint16_t port = *api->running_port();
    const auto send = [&](std::string_view method, std::string_view target, std::string_view body) {
        return testing::parse_answer(
            testing::round_trip(port, testing::request_text(method, target, "road", body)));
    };

    const auto created = send("POST", "/api/v1/tasks/batch",
                              R"([{"title":"Ship release"},{"title":"Write notes"}])");
    ASSERT_EQ(created.status, 201);
    // One refresh covers the whole batch, followed by one activity per task, so index 2 belongs to
    // the second task, data[1].
    EXPECT_EQ(sink->log.names(),
              (std::vector<std::string>{"tasks-updated", "ai-activity", "ai-activity"}));
    // Each created task is announced with the id the answer gives it.
    EXPECT_EQ(sink->log.events()[2].second, json({{"detail", nullptr},
                                                  {"kind", "created"},
                                                  {"sourceApp", nullptr},
                                                  {"taskId", created.body["data"][1]["id"]},
                                                  {"title", "Write notes"}}));

    // The lower-case "ship" finds the stored task "Ship release", and the pulse below carries the
    // stored title, not the text that was sent.
    const auto notified = send("POST", "/api/v1/focus/notify",
                               R"({"title":"ship","message":"Needs review","sourceApp":"Codex"})");
    ASSERT_EQ(notified.status, 200) << notified.body;
    const auto events = sink->log.events();
    // Three events from the batch plus three from this request, so the new ones start at index 3.
    ASSERT_EQ(events.size(), 6U);
    EXPECT_EQ(events[3].first, "tasks-updated");
    EXPECT_EQ(events[3].second, nullptr);
    EXPECT_EQ(events[4].first, "ai-activity");
    EXPECT_EQ(events[4].second["kind"], "needs_attention");
    EXPECT_EQ(events[4].second["sourceApp"], "Codex");
    EXPECT_EQ(events[5].first, "focus-attention-pulse");
    EXPECT_EQ(events[5].second, json({{"focusState", "needs_attention"},
                                      {"message", "Needs review"},
                                      {"sourceApp", "Codex"},
                                      {"taskId", notified.body["data"]["id"]},
                                      {"title", "Ship release"}}));
    EXPECT_EQ(notified.body["data"]["isFocused"], true);

    // A report of the agent's own session is a change without a title: only the refresh.
    ASSERT_EQ(send("POST", "/api/v1/agents/event", R"({"sessionId":"s","tool":"codex"})").status,
              200);
    EXPECT_EQ(sink->log.names().back(), "tasks-updated");
    // The six earlier events plus this one refresh.
    EXPECT_EQ(sink->log.events().size(), 7U);
    // Reading changes nothing and sends nothing.
    ASSERT_EQ(send("GET", "/api/v1/summary", "").status, 200);
    EXPECT_EQ(sink->log.events().size(), 7U);
}

}  // namespace
}  // namespace orvane
