// The set-up step, the maintenance thread and the exit event on the in-memory desktop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <regex>
#include <thread>

#include "app/app_events.h"
#include "app/tests/app_fixture.h"
#include "db/task_ops.h"
#include "platform/fake_services.h"
#include "records/records.h"
#include "records/settings.h"
#include "shell/away_watcher.h"
#include "shell/fake_tray.h"

namespace orvane {
namespace {

using ::testing::StartsWith;

// Polls up to 200 times with 25 ms between, about 5 seconds plus the time the condition takes,
// then checks once more. The condition runs on the calling thread and may run many times, so it
// must be repeatable.
bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return condition();
}

TEST(SetupTest, OpensTheStoreShowsTheMainWindowAndMakesTheApiToken) {
    AppFixture f;
    EXPECT_FALSE(f.main_window->state().visible) << "created hidden";
    ASSERT_TRUE(f.setup());

    EXPECT_TRUE(f.main_window->state().visible);
    EXPECT_TRUE(std::filesystem::exists(data_dir_below(f.dir.path()) / "velloran.db"));
    auto stop = f.app->away_watcher_stop.get();
    ASSERT_TRUE(stop.has_value());
    // The flag asks the watcher to stop, so false after set-up means it has not been told to end.
    EXPECT_FALSE((*stop)->load());

    auto settings = f.app->db.get().value()->lock().value()->get_settings();
    ASSERT_TRUE(settings);
    // regex_match must cover the whole string, so the token is exactly 32 lowercase hex digits
    // with nothing around them.
    EXPECT_TRUE(std::regex_match(settings->ai_api_token, std::regex("[0-9a-f]{32}")));
    auto heard = f.main_window->events();
    ASSERT_EQ(heard.size(), 1u) << "the start-up announces only the mode it applied";
    // Payloads are compared as JSON text, which is why the string carries its own quotes.
    EXPECT_EQ(heard[0], (ReceivedEvent{"window-mode-changed", "\"panel\""}));
}

TEST(SetupTest, StartsWithoutTheLocalApiWhenNoTokenCanBeSaved) {
    AppFixture f;
    {
        // This store lives in its own block, so it is closed before the application opens the same
        // files. The trigger stays in the database.
        auto store = Database::open(data_dir_below(f.dir.path()));
        ASSERT_TRUE(store);
        // RAISE(ABORT) makes each insert into settings fail, so a newly made token cannot be
        // stored and the one in use stays empty.
        ASSERT_TRUE(store->connection().execute_script(
            "CREATE TRIGGER refuse_settings BEFORE INSERT ON settings "
            "BEGIN SELECT RAISE(ABORT, 'settings are read-only'); END;"));
    }
    ::testing::internal::CaptureStderr();
    auto status = setup_app(*f.app, f.options());
    // Fetched before the first assertion, because a fatal one would leave the test with the
    // capture still switched on.
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(status) << status.error();
    EXPECT_THAT(warnings, ::testing::HasSubstr(
                              "AI API server startup warning: AI API token cannot be empty"));
    EXPECT_TRUE(f.main_window->state().visible);
    // The server state exists even though nothing is served, so the dereference holds and only the
    // port is absent.
    EXPECT_FALSE(running_api_port(**f.app->api_server.get()).has_value());
    EXPECT_EQ(f.value("get_settings")["aiApiToken"], "");
}

TEST(SetupTest, KeepsAStoredToken) {
    AppFixture first;
    ASSERT_TRUE(first.setup());
    const std::string token =
        first.app->db.get().value()->lock().value()->get_settings()->ai_api_token;

    AppFixture second;
    auto options = second.options();
    // The second application has a directory of its own, but its environment points at the first
    // one's data, so it must find the token there instead of making a new one.
    options.env = AppFixture::env_with_data_home(first.dir.path());
    // The first run still holds its store; a second one on the same files is allowed.
    ASSERT_TRUE(setup_app(*second.app, options));
    EXPECT_EQ(second.app->db.get().value()->lock().value()->get_settings()->ai_api_token, token);
}

TEST(SetupTest, FailuresEndTheSetUpBeforeAnythingIsShown) {
    AppFixture f;
    // A plain file where a directory is needed: creating the data directory below it has to fail.
    std::ofstream(f.dir.path() / "file") << "x";

    struct Case {
        const char* what;
        EnvLookup env;
        const char* error_start;
    };
    const Case cases[] = {
        {"no data directory", orvane::testing::env_of({}), "app_data_dir: "},
        {"data directory below a file", AppFixture::env_with_data_home(f.dir.path() / "file"),
         "create app data dir: "},
    };
    // Both cases use the same application. That works because a failed set-up leaves neither a
    // store nor a watcher behind, as the checks at the end of each round confirm.
    for (const Case& c : cases) {
        auto options = f.options();
        options.env = c.env;
        auto status = setup_app(*f.app, options);
        ASSERT_FALSE(status) << c.what;
        EXPECT_THAT(status.error(), StartsWith(c.error_start)) << c.what;
        EXPECT_THAT(setup_failed_message(status.error()), StartsWith("Failed to setup app: "));
        EXPECT_FALSE(f.main_window->state().visible) << c.what;
        EXPECT_FALSE(f.app->db.get().has_value()) << c.what;
        EXPECT_FALSE(f.app->away_watcher_stop.get().has_value()) << c.what;
    }
}

TEST(SetupTest, MaintenanceMakesTheDaysBackupAfterItsPause) {
    AppFixture f;
    auto options = f.options();
    // Long enough for the check right after set-up to run before the backup is made, and well
    // within the time eventually() allows.
    options.maintenance_delay = std::chrono::milliseconds(200);
    f.store_settings();
    ASSERT_TRUE(setup_app(*f.app, options));
    const auto backups = data_dir_below(f.dir.path()) / "backups";
    EXPECT_FALSE(std::filesystem::exists(backups / "velloran-2025-03-10.db"))
        << "not before the pause";
    EXPECT_TRUE(
        eventually([&] { return std::filesystem::exists(backups / "velloran-2025-03-10.db"); }));
}

TEST(SetupTest, MaintenanceIsSkippedWhenTheStoreLockIsPoisoned) {
    AppFixture f;
    ASSERT_TRUE(f.setup());
    DbState db = f.app->db.get().value();
    db->poison();
    // Called directly on the test's thread with no pause, so its work is over when it returns and
    // nothing has to be polled.
    startup_trash_purge_thread(db, std::chrono::milliseconds(0));
    // is_empty throws for a path that does not exist, so the backups directory itself has to be
    // there, without any file in it.
    EXPECT_TRUE(std::filesystem::is_empty(data_dir_below(f.dir.path()) / "backups"));
}

TEST(SetupTest, ExitStopsTheAwayWatcherAndSilencesLateEvents) {
    AppFixture f;
    ASSERT_TRUE(f.setup());
    f.take_events();
    on_run_exit(*f.app);
    // The stop flag is set but stays in place after the exit, so it can still be read here.
    EXPECT_TRUE(f.app->away_watcher_stop.get().value()->load());
    f.app->events->emit("tasks-updated", nullptr);
    EXPECT_TRUE(f.take_events().empty());
}

// The database file copied without its -wal file, as a user moving machines or a backup tool
// that skips it would carry it.
std::vector<std::string> titles_in_file_alone(const std::filesystem::path& db_file,
                                              const std::filesystem::path& scratch) {
    // Only the main database file goes into the scratch directory, so commits that exist solely in
    // the write-ahead log are missing from the result.
    std::filesystem::create_directories(scratch);
    // Overwriting lets a polling caller repeat the copy into the same scratch directory.
    std::filesystem::copy_file(db_file, scratch / "velloran.db",
                               std::filesystem::copy_options::overwrite_existing);
    auto copy = Database::open(scratch);
    // An error is returned as if it were a title, so the comparison in the test fails and prints
    // the reason.
    if (!copy) return {"open failed: " + copy.error()};
    auto tasks = copy->list_tasks(TaskFilter{});
    if (!tasks) return {"read failed: " + tasks.error()};
    std::vector<std::string> titles;
    for (const Task& task : *tasks) titles.push_back(task.title);
    // Sorted by bytes, so ASCII titles come before the Chinese one whatever order the store lists
    // them in.
    std::sort(titles.begin(), titles.end());
    return titles;
}

TEST(SetupTest, ExitLeavesEveryCommitInTheDatabaseFileAlone) {
    AppFixture f;
    ASSERT_TRUE(f.setup());
    for (const char* title : {"Write report", "Call Anna", "读书"}) {
        f.value("create_task", {{"input", {{"title", title}, {"scheduledDate", "2025-03-10"}}}});
    }
    // Reads beside the writer keep connections of their own open until the end.
    DbState db = f.app->db.get().value();
    // One read is enough to open a reader connection. The exit has to close it as well as the
    // writer, or the log could not be relied on to be emptied.
    ASSERT_TRUE(db->readers().read("probe", [](const Database&) -> Result<int> { return 1; }));
    const auto store = data_dir_below(f.dir.path());

    on_run_exit(*f.app);
    EXPECT_THAT(titles_in_file_alone(store / "velloran.db", f.dir.path() / "moved"),
                ::testing::ElementsAre("Call Anna", "Write report", "读书"));
    // file_size throws when the file is missing, so the log must still exist and have been cut to
    // nothing.
    EXPECT_EQ(std::filesystem::file_size(store / "velloran.db-wal"), 0u) << "the log is empty";
    // The lock can still be taken after the exit, but the connection behind it is closed, so a
    // late command gets an error and not a crash.
    EXPECT_THAT(db->lock().value()->list_tasks(TaskFilter{}).error(),
                ::testing::HasSubstr("the database connection is closed"));
    // Late reads are refused too, so no new reader connection can open the store after the exit.
    EXPECT_FALSE(db->readers().read("late", [](const Database&) -> Result<int> { return 1; }));
}

TEST(SetupTest, ExitWaitsOnlyBrieflyForAStoreLockThatIsHeld) {
    AppFixture f;
    ASSERT_TRUE(f.setup());
    f.value("create_task", {{"input", {{"title", "Held"}, {"scheduledDate", "2025-03-10"}}}});
    DbState db = f.app->db.get().value();
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        // The lock is held until the lambda ends, which is after `release` has been set.
        auto lock = db->lock();
        held.set_value();
        release.get_future().wait();
    });
    // Without this wait the exit could take the lock before the holder does, and no warning would
    // appear.
    held.get_future().wait();
    ::testing::internal::CaptureStderr();
    const auto began = std::chrono::steady_clock::now();
    on_run_exit(*f.app, std::chrono::milliseconds(100));
    // The exit may wait 100 ms for the lock; the 2 seconds leave room for a slow machine and still
    // catch a wait without end.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(),
                ::testing::HasSubstr("Store close warning: close store: the store is busy"));
    // Once the holder lets go, the close that waited for it still happens.
    release.set_value();
    // Joined before the promises go out of scope, since the thread uses both by reference.
    holder.join();
    const auto db_file = data_dir_below(f.dir.path()) / "velloran.db";
    // The test cannot tell when the delayed close runs, so it copies and reads the file again
    // until the title appears.
    EXPECT_TRUE(eventually([&] {
        return titles_in_file_alone(db_file, f.dir.path() / "late") ==
               std::vector<std::string>{"Held"};
    }));
}

TEST(SetupTest, MaintenanceLeavesItsWorkInTheDatabaseFileAlone) {
    AppFixture f;
    ASSERT_TRUE(f.setup());
    f.value("create_task", {{"input", {{"title", "Before"}, {"scheduledDate", "2025-03-10"}}}});
    DbState db = f.app->db.get().value();
    // The application is still running and its store is open, so "Before" can be in the file alone
    // only if maintenance moved the log into it.
    startup_trash_purge_thread(db, std::chrono::milliseconds(0));
    EXPECT_THAT(
        titles_in_file_alone(data_dir_below(f.dir.path()) / "velloran.db", f.dir.path() / "copied"),
        ::testing::ElementsAre("Before"));
}

TEST(SetupTest, TheLocalApiServesFromSetUpUntilExit) {
    AppFixture f;
    ASSERT_TRUE(f.setup());
    const auto discovery = data_dir_below(f.dir.path()) / "api.json";
    EXPECT_TRUE(std::filesystem::exists(discovery));
    // Kept past the exit, so the same server state can be asked again once it has stopped. The
    // next check covers both the stored value and the pointer in it.
    auto api = f.app->api_server.get();
    ASSERT_TRUE(api && *api);
    EXPECT_TRUE(running_api_port(**api).has_value());

    on_run_exit(*f.app);
    // The discovery file tells clients where the server is, so it must go when the server stops.
    EXPECT_FALSE(std::filesystem::exists(discovery));
    EXPECT_FALSE(running_api_port(**api).has_value());
}

TEST(SetupTest, ASwitchedOffLocalApiLeavesNoStaleDiscoveryFile) {
    AppFixture f;
    // Stored before set-up, so the application already finds the API switched off when it starts.
    f.store_settings([](Settings& s) { s.ai_api_enabled = false; });
    const auto discovery = data_dir_below(f.dir.path()) / "api.json";
    // Left by a run that has ended.
    std::ofstream(discovery)
        << R"({"host":"127.0.0.1","port":1,"token":"x","pid":99999999,"version":"0"})";
    // No server starts in this run, so the removal of the old file cannot depend on one being
    // started.
    ASSERT_TRUE(f.setup());
    EXPECT_FALSE(std::filesystem::exists(discovery));
    EXPECT_FALSE(running_api_port(**f.app->api_server.get()).has_value());
}

TEST(SetupTest, BuildsTheTrayAndOnlyWarnsWhenItCannot) {
    AppFixture built;
    auto tray = std::make_shared<FakeTrayBackend>();
    auto options = built.options();
    options.tray = tray;
    built.store_settings();
    ASSERT_TRUE(setup_app(*built.app, options));
    EXPECT_FALSE(tray->menu().empty());

    AppFixture broken;
    auto failing = std::make_shared<FakeTrayBackend>();
    failing->fail_step("icon", "no tray host");
    // The options are taken anew from the second fixture; keeping the first one's would set up
    // `broken` with settings meant for `built`.
    options = broken.options();
    options.tray = failing;
    ::testing::internal::CaptureStderr();
    broken.store_settings();
    auto status = setup_app(*broken.app, options);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    // A tray that cannot be built costs only a warning: set-up still succeeds and the main window
    // is shown.
    ASSERT_TRUE(status);
    EXPECT_THAT(warnings, ::testing::HasSubstr("Tray setup warning: "));
    EXPECT_TRUE(broken.main_window->state().visible);
}

TEST(SetupTest, AfterTheExitTheTrayGoesAndTheShortcutsAreGivenBack) {
    AppFixture f;
    auto tray = std::make_shared<FakeTrayBackend>();
    auto shortcuts = std::make_shared<FakeGlobalShortcuts>();
    auto options = f.options();
    options.tray = tray;
    // The test keeps its own pointer to the fake, so it can look at the registered keys after the
    // application has let go of them.
    options.start_shortcuts = [shortcuts](ShortcutHandler handler) {
        shortcuts->set_handler(std::move(handler));
        return Result<std::shared_ptr<GlobalShortcuts>>(shortcuts);
    };
    f.store_settings();
    ASSERT_TRUE(setup_app(*f.app, options));
    ASSERT_FALSE(shortcuts->registered().empty());
    // A weak pointer does not keep the tray alive. The test drops both of its own references,
    // `tray` and the one in `options`, so from then on the pointer expires exactly when the
    // application releases the tray.
    const std::weak_ptr<FakeTrayBackend> icon = tray;
    tray.reset();
    options.tray.reset();
    ASSERT_FALSE(icon.expired()) << "the running application keeps its tray";

    on_run_exit(*f.app);
    // Called after the exit event; the checks below describe the state once both steps have run.
    release_desktop_hooks(*f.app);
    EXPECT_TRUE(icon.expired()) << "the tray outlived the exit";
    EXPECT_TRUE(shortcuts->registered().empty()) << "the keys stay grabbed after the exit";
}

TEST(SetupTest, TheAwayWatcherPausesRunningFocusWhileTheUserIsAway) {
    AppFixture f;
    auto probe = std::make_shared<FakeAwayProbe>();
    auto options = f.options();
    options.away_probe = probe;
    // A short interval, so the watcher looks at the probe many times within the time eventually()
    // allows.
    options.away_interval = std::chrono::milliseconds(20);
    f.store_settings();
    ASSERT_TRUE(setup_app(*f.app, options));
    const std::string id = f.value(
        "create_task", {{"input", {{"title", "Focus"}, {"scheduledDate", "2025-03-10"}}}})["id"];
    f.value("toggle_focus", {{"id", id}});

    // Set only once the focus is running, because otherwise there would be nothing for the watcher
    // to pause.
    probe->set_away(true);
    // A task without a focus start time is not running. The store is locked only while this one
    // read lasts, so the watcher can take the lock between polls.
    auto paused = [&] {
        auto task = f.app->db.get().value()->lock().value()->get_task_with_subtasks(id);
        return task && !task->focus_started_at.has_value();
    };
    EXPECT_TRUE(eventually(paused));
    // Stops the watcher before the probe and the fixture go out of scope.
    on_run_exit(*f.app);
}

TEST(SetupTest, ClosingTheMainWindowEndsTheApplication) {
    AppFixture f;
    ASSERT_TRUE(f.setup());
    EXPECT_FALSE(f.desktop.quit_code().has_value());
    ASSERT_TRUE(f.main_window->close());
    // An absent code means the application has not been asked to quit, so 0 differs from the state
    // checked before the close.
    EXPECT_EQ(f.desktop.quit_code(), 0);
}

// No set-up is needed: the three senders use only the event hub, and the main window already
// listens.
TEST(SetupTest, SendersForTheLocalApiReachEveryWindow) {
    AppFixture f;
    auto change = make_api_change_callback(f.app->events);
    auto pulse = make_focus_attention_pulse_emitter(f.app->events);
    auto activity = make_ai_activity_emitter(f.app->events);
    change();
    activity({{"kind", "needs_attention"}, {"taskId", "t"}});
    pulse({{"taskId", "t"}, {"message", nullptr}});
    auto heard = f.main_window->events();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], (ReceivedEvent{"tasks-updated", "null"}));
    EXPECT_EQ(heard[1],
              (ReceivedEvent{"ai-activity", R"({"kind":"needs_attention","taskId":"t"})"}));
    // nlohmann::json sorts object keys, so "message" comes before "taskId" although the sender was
    // given them the other way round.
    EXPECT_EQ(heard[2],
              (ReceivedEvent{"focus-attention-pulse", R"({"message":null,"taskId":"t"})"}));
}

TEST(SetupTest, SettingsUpdatedCarriesTheSavedRecordInItsKeyOrder) {
    AppFixture f;
    Settings saved = settings_default();
    emit_settings_updated(*f.app->events, saved);
    auto heard = f.main_window->events();
    ASSERT_EQ(heard.size(), 1u);
    // The expected payload is the exact text of settings_to_json, so keys sorted by another JSON
    // conversion on the way would fail the comparison.
    EXPECT_EQ(heard[0], (ReceivedEvent{"settings-updated", settings_to_json(saved)}));
}

}  // namespace
}  // namespace orvane
