// AI-squad sessions under a fixed clock: keys, status words, repository, counters, promotion,
// short chats, pruning, order, and the three command bodies with their events.
#include "ai_service/ai_squad_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace orvane {
namespace {

using nlohmann::json;
using std::chrono::seconds;

// Drives the store through a clock that moves only when a test says so, which lets each time limit
// be checked on both sides of its edge. Most tests send reports through the fixture, advance the
// clock and read a listing or the returned session. Listings prune and promote as they read, so
// their order and their quiet flag are part of what is tested. Tests of the command functions add
// a RecordingSink to see which events were sent.
constexpr std::int64_t kStart = 1'700'000'000;

// Records the payloads of "ai-squad-updated".
struct RecordingSink {
    SquadUpdatedSender sender() {
        // The lambda holds the sink's address, so the sink must outlive every sender made from it.
        return [this](std::string payload) { payloads.push_back(std::move(payload)); };
    }
    std::vector<std::string> payloads;
};

// Leaves the status and the count unset, so by default a report means running and adds one call.
AiSquadEventInput report(std::string session_id, std::string tool = "claude") {
    AiSquadEventInput event;
    event.session_id = std::move(session_id);
    event.tool = std::move(tool);
    return event;
}

class AiSquad : public ::testing::Test {
  protected:
    // Dereferences without a check, so it suits only tests where the lock is healthy; the
    // poisoned-lock test calls the command functions instead.
    AiSquadSession upsert(const AiSquadEventInput& event) { return *m_store.upsert(event); }
    AiSquadList list(bool quiet) { return *m_store.list(quiet); }
    void advance(int secs) { m_clock->advance(seconds(secs)); }

    // Declared before the store, which is constructed from it. Both share the one clock, so
    // advancing it here moves the store's time.
    std::shared_ptr<FixedClock> m_clock = std::make_shared<FixedClock>(SysTime(seconds(kStart)));
    AiSquadStore m_store{m_clock};
};

TEST_F(AiSquad, BlankSessionIdIsKeyedByToolAndSecond) {
    auto event = report("  ", "  Cursor ");
    const AiSquadSession first = upsert(event);
    EXPECT_EQ(first.session_id, "Cursor-" + std::to_string(kStart));
    EXPECT_EQ(first.tool, "cursor");
    EXPECT_EQ(first.stage, "执行中");
    EXPECT_EQ(first.repo, "Workspace");
    EXPECT_EQ(first.started_at, static_cast<std::uint64_t>(kStart));
    // The same tool in the same second gives the same key, so this updates the first session
    // instead of adding one.
    upsert(event);
    EXPECT_EQ(list(false).total_tracked, 1U);
}

TEST(AiSquadWords, StatusWordsMapToStatuses) {
    const std::vector<std::pair<std::string, AiSquadStatus>> cases = {
        {"done", AiSquadStatus::completed},
        {" Stopped ", AiSquadStatus::completed},
        {"finished", AiSquadStatus::completed},
        {"COMPLETED", AiSquadStatus::completed},
        {"idle", AiSquadStatus::idle},
        {"error", AiSquadStatus::failed},
        {"errored", AiSquadStatus::failed},
        {"Failed", AiSquadStatus::failed},
        {"waiting", AiSquadStatus::needs_approval},
        {"approval", AiSquadStatus::needs_approval},
        {"needs_approval", AiSquadStatus::needs_approval},
        {"needs_attention", AiSquadStatus::needs_approval},
        {"thinking", AiSquadStatus::running},
        {"", AiSquadStatus::running}};
    for (const auto& [word, status] : cases) {
        EXPECT_EQ(ai_squad_status_from_word(word), status) << word;
    }
    // An absent word takes a separate path from the empty one in the table, with the same outcome.
    EXPECT_EQ(ai_squad_status_from_word(std::nullopt), AiSquadStatus::running);
}

TEST(AiSquadWords, LastPathName) {
    EXPECT_EQ(last_path_name("D:\\work\\proj\\"), "proj");
    EXPECT_EQ(last_path_name("/home/me/orvane"), "orvane");
    EXPECT_EQ(last_path_name("/home/me/orvane/."), "orvane");
    // The drive alone is a root, whereas in the first case it is merely the first of three parts.
    EXPECT_EQ(last_path_name("D:\\"), std::nullopt);
    EXPECT_EQ(last_path_name("/"), std::nullopt);
    EXPECT_EQ(last_path_name(""), std::nullopt);
    EXPECT_EQ(last_path_name("/home/.."), std::nullopt);
}

TEST_F(AiSquad, ReportWithoutStatusRunsAndCountsACall) {
    auto waiting = report("s1");
    waiting.status = "waiting";
    // Only running reports count as calls, so waiting leaves 0 and the next report makes it 1.
    EXPECT_EQ(upsert(waiting).tool_calls, 0U);
    const AiSquadSession running = upsert(report("s1"));
    EXPECT_EQ(running.status, AiSquadStatus::running);
    EXPECT_EQ(running.tool_calls, 1U);
    EXPECT_TRUE(running.promoted);  // approval was asked once, so it stays promoted

    auto calls = report("s2");
    calls.tool_calls = 5;
    upsert(calls);
    // A lower total arriving later must not reduce the stored 5.
    calls.tool_calls = 3;
    EXPECT_EQ(upsert(calls).tool_calls, 5U);
}

TEST_F(AiSquad, RepositoryComesFromRepoThenWorkingDirectoryAndNeverFallsBack) {
    auto event = report("s");
    event.repo = " ";
    event.source_cwd = "D:\\work\\proj\\";
    EXPECT_EQ(upsert(event).repo, "proj");
    // A root yields no name, and the placeholder may not displace the "proj" already stored.
    event.source_cwd = "D:\\";
    EXPECT_EQ(upsert(event).repo, "proj");
    // A new session has nothing to keep, so the same root does give the placeholder here. A name
    // reported later replaces it, trimmed.
    auto fresh = report("t");
    fresh.source_cwd = "D:\\";
    EXPECT_EQ(upsert(fresh).repo, "Workspace");
    fresh.repo = " orvane ";
    EXPECT_EQ(upsert(fresh).repo, "orvane");
}

TEST_F(AiSquad, FieldsUpdateOnlyWhenGiven) {
    auto event = report("s");
    event.stage = "planning";
    event.prompt = "fix it";
    event.source_app = "Code";
    event.source_pid = 42;
    upsert(event);

    // A blank tool and a blank stage are ignored, while the empty prompt below counts as given and
    // overwrites.
    auto next = report("s", " ");
    next.stage = "  ";
    next.prompt = "";
    next.source_app = " ";  // blank text alone does not replace the source
    const AiSquadSession kept = upsert(next);
    EXPECT_EQ(kept.tool, "claude");
    EXPECT_EQ(kept.stage, "planning");
    EXPECT_EQ(kept.prompt, std::optional<std::string>(""));
    EXPECT_EQ(kept.source.source_pid, std::optional<std::int64_t>(42));

    auto cwd = report("s");
    // An empty directory is still present, which is enough to replace the whole source and lose
    // process id 42.
    cwd.source_cwd = "";
    const AiSquadSession replaced = upsert(cwd);
    EXPECT_EQ(replaced.source, (SourceMetadata{std::nullopt, std::nullopt, std::nullopt,
                                               std::nullopt, std::string()}));
}

TEST_F(AiSquad, ShortChatIsCountedNotListedAndTheCommandStillReportsIt) {
    RecordingSink sink;
    // Completed at 0 seconds with no calls, so nothing earns promotion and the session leaves the
    // table within the same report.
    auto done = report("quick");
    done.status = "done";
    const auto session = upsert_ai_squad_event(m_store, done, sink.sender());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->status, AiSquadStatus::completed);
    EXPECT_FALSE(session->promoted);
    ASSERT_EQ(sink.payloads.size(), 1U);
    // The literal prefix pins the order of the first keys, which a comparison of parsed JSON would
    // not notice.
    EXPECT_TRUE(sink.payloads[0].starts_with(R"({"sessionId":"quick","tool":"claude",)"))
        << sink.payloads[0];
    EXPECT_EQ(sink.payloads[0], ai_squad_session_to_json(*session));
    const AiSquadList listed = list(false);
    EXPECT_TRUE(listed.sessions.empty());
    EXPECT_EQ(listed.filtered_short_chat_count, 1U);
    EXPECT_EQ(listed.total_tracked, 0U);
}

TEST_F(AiSquad, FailureKeepsALaterCompletionListedUntilThirteenSeconds) {
    auto failed = report("s");
    failed.status = "failed";
    // The failure promotes the session, so the completion that follows is kept rather than dropped
    // as a short chat.
    EXPECT_TRUE(upsert(failed).promoted);
    auto done = report("s");
    done.status = "done";
    upsert(done);
    // The listing at 12 seconds does not renew the session, so one more second reaches the limit
    // of 13.
    advance(12);
    EXPECT_EQ(list(true).sessions.size(), 1U);
    advance(1);
    const AiSquadList pruned = list(false);
    EXPECT_TRUE(pruned.sessions.empty());
    EXPECT_EQ(pruned.total_tracked, 0U);
    // Pruning a stale session is not counted as filtering a short chat.
    EXPECT_EQ(pruned.filtered_short_chat_count, 0U);
}

TEST_F(AiSquad, RunningSessionIsPromotedByAListingAfterSevenSeconds) {
    auto event = report("s");
    // An explicit 0 keeps the report from adding a call, leaving elapsed time as the only way to
    // promotion.
    event.tool_calls = 0;
    upsert(event);
    advance(7);
    // Exactly 7 seconds does not exceed the limit; the 8 seconds reached below do.
    EXPECT_TRUE(list(true).sessions.empty());
    EXPECT_EQ(list(false).sessions.size(), 1U);
    advance(1);
    const AiSquadList quiet = list(true);
    ASSERT_EQ(quiet.sessions.size(), 1U);
    EXPECT_EQ(quiet.sessions[0].elapsed_secs, 8U);
    EXPECT_TRUE(quiet.sessions[0].promoted);
    // 7 + 1 + 113 makes 121, which shows that the listings in between did not refresh the time of
    // the last report.
    advance(113);  // 121 s after the only report
    EXPECT_EQ(list(false).total_tracked, 0U);
}

TEST_F(AiSquad, ListingSortsByStatusThenLongestRunning) {
    auto status_of = [this](std::string id, const char* word) {
        auto event = report(std::move(id));
        event.status = word;
        // Three calls exceed the limit of two, so every session is promoted: the quiet listing
        // shows them all and "done" is not dropped.
        event.tool_calls = 3;
        upsert(event);
    };
    status_of("idle", "idle");
    status_of("run-old", "running");
    // Separates the two running sessions: at the listing the old one has run 5 seconds and the new
    // one 0, so the old one comes first.
    advance(5);
    status_of("run-new", "running");
    status_of("failed", "failed");
    status_of("approve", "waiting");
    status_of("done", "done");
    std::vector<std::string> order;
    for (const auto& session : list(true).sessions) order.push_back(session.session_id);
    EXPECT_EQ(order, (std::vector<std::string>{"approve", "failed", "done", "run-old", "run-new",
                                               "idle"}));
}

TEST_F(AiSquad, DismissMatchesExactlyAndSendsOnlyWhenRemoved) {
    RecordingSink sink;
    auto event = report("abc");
    event.tool_calls = 3;
    upsert(event);
    // Reports trim their ids but dismissal does not, so the leading space matches nothing. That is
    // a plain false, not an error, and sends no event.
    EXPECT_EQ(dismiss_ai_squad_session(m_store, " abc", sink.sender()), false);
    EXPECT_TRUE(sink.payloads.empty());
    EXPECT_EQ(dismiss_ai_squad_session(m_store, "abc", sink.sender()), true);
    EXPECT_EQ(sink.payloads, std::vector<std::string>{R"({"dismissed":"abc"})"});
    EXPECT_EQ(list(false).total_tracked, 0U);
}

TEST_F(AiSquad, PoisonedLockFailsEveryCommand) {
    RecordingSink sink;
    // Reaches the guarded table directly to put the lock into its failed state; each command must
    // then return the error text and send nothing.
    m_store.table().poison();
    EXPECT_EQ(upsert_ai_squad_event(m_store, report("s"), sink.sender()).error(),
              "ai_squad lock poisoned");
    EXPECT_EQ(list_ai_squad_sessions(m_store, true).error(), "ai_squad lock poisoned");
    EXPECT_EQ(dismiss_ai_squad_session(m_store, "s", sink.sender()).error(),
              "ai_squad lock poisoned");
    EXPECT_TRUE(sink.payloads.empty());
}

TEST_F(AiSquad, ClockBeforeTheEpochCountsAsZero) {
    // Five seconds before 1970 would wrap to a huge unsigned start time without the floor at 0.
    m_clock->set(SysTime(seconds(-5)));
    EXPECT_EQ(upsert(report("s")).started_at, 0U);
}

}  // namespace
}  // namespace orvane
