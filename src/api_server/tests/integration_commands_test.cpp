// The integration commands against a temporary store and a real server on a free port.
#include "api_server/integration_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "api_server/local_api.h"
#include "api_server/tests/raw_client.h"
#include "records/settings.h"

namespace orvane {
namespace {

// Runs the two integration commands against a database and an API server state that share one
// temporary directory. The commands read and write the token in the stored settings, so the checks
// compare what a command returned with what the store holds afterwards. The regenerate test starts
// the server first and then follows each new token through the callback, the discovery file and
// live HTTP answers.
class IntegrationCommands : public ::testing::Test {
  protected:
    IntegrationCommands()
        : m_db(make_db_state(Database::open(m_dir.path()).value())),
          m_api(new_api_server_state(m_dir.path(), m_db, [] {})) {}

    Settings settings() { return (*m_db->lock())->get_settings().value(); }
    // An ASSERT inside a void helper ends only the helper, so a failed save marks the test as
    // failed but does not stop it.
    void save(Settings changed) { ASSERT_TRUE((*m_db->lock())->save_settings(changed)); }
    std::string discovery() {
        std::ifstream in(m_dir.path() / "api.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Members are built in declaration order: m_db and m_api both need the directory, and m_api
    // also takes m_db.
    testing::TempDir m_dir;
    DbState m_db;
    std::shared_ptr<ApiServerState> m_api;
};

TEST_F(IntegrationCommands, InfoCreatesAMissingTokenWithoutStartingTheApi) {
    ASSERT_TRUE(settings().ai_api_token.empty());
    const auto info = get_ai_integration_info(*m_db, *m_api);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->token.size(), 32U);
    EXPECT_EQ(settings().ai_api_token, info->token);
    EXPECT_FALSE(info->running);
    EXPECT_EQ(info->port, 21740);
}

TEST_F(IntegrationCommands, RegenerateRestartsOnTheNewTokenAndReportsTheSavedSettings) {
    Settings initial = settings();
    // Port 0 lets the system choose a free port, so the test does not depend on 21740 being
    // unused.
    initial.ai_api_port = 0;
    initial.ai_api_token = "old-token";
    save(initial);
    ASSERT_TRUE(start_api_server(*m_api, settings()));

    std::vector<std::string> sent;
    const auto record = [&](const Settings& saved) { sent.push_back(saved.ai_api_token); };
    const auto first = regenerate_ai_api_token(*m_db, *m_api, record);
    ASSERT_TRUE(first) << first.error();
    const auto second = regenerate_ai_api_token(*m_db, *m_api, record);
    ASSERT_TRUE(second);
    EXPECT_NE(first->token, second->token);
    EXPECT_EQ(sent, (std::vector<std::string>{first->token, second->token}));
    EXPECT_TRUE(second->running);
    // The saved port is 0 here, so the answer has to carry the port actually bound.
    EXPECT_EQ(second->port, *running_api_port(*m_api));
    EXPECT_NE(discovery().find("\"token\": \"" + second->token + "\""), std::string::npos);

    const auto answer = testing::parse_answer(testing::round_trip(
        second->port, testing::request_text("GET", "/api/v1/health", second->token)));
    EXPECT_EQ(answer.status, 200);
    const auto refused = testing::parse_answer(testing::round_trip(
        second->port, testing::request_text("GET", "/api/v1/health", first->token)));
    // The first token was valid until the second call; 401 shows that the running server no longer
    // accepts it.
    EXPECT_EQ(refused.status, 401);
}

TEST_F(IntegrationCommands, PoisonedStoreLockFailsBoth) {
    m_db->poison();
    EXPECT_EQ(get_ai_integration_info(*m_db, *m_api).error(), "db lock poisoned");
    EXPECT_EQ(regenerate_ai_api_token(*m_db, *m_api, nullptr).error(), "db lock poisoned");
}

}  // namespace
}  // namespace orvane
