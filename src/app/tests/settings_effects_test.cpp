// What a saved settings record sets off: start at login, the reminder card's place, the tray and
// every window, also when the local API cannot restart; and the keys the native side owns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api_server/api_server_state.h"
#include "app/popup_commands.h"
#include "app/tests/app_fixture.h"
#include "platform/fake_services.h"

namespace orvane {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

// Saves settings through the save_settings command and checks what follows: calls to the autostart
// fake, the reminder card's position, the events and the record itself. A test reads the full
// record as a page gets it, edits some keys and sends all of it back, so stale values travel along
// with the new ones. The fixture hands its autostart fake to the application before set-up and
// empties the event queue after it.
struct SettingsFixture : AppFixture {
    SettingsFixture() {
        app->autostart = autostart;
        EXPECT_TRUE(setup());
        take_events();
    }
    json page_record() { return value("get_settings"); }
    std::shared_ptr<FakeAutostart> autostart = std::make_shared<FakeAutostart>();
};

TEST(SettingsEffects, StartAtLoginFollowsEverySaveAndItsFailureIsIgnored) {
    SettingsFixture f;
    json record = f.page_record();
    record["autostartEnabled"] = true;
    ASSERT_TRUE(f.call("save_settings", {{"settings", record}}));
    EXPECT_TRUE(f.autostart->enabled());
    record["autostartEnabled"] = false;
    ASSERT_TRUE(f.call("save_settings", {{"settings", record}}));
    EXPECT_FALSE(f.autostart->enabled());
    // Two saves give two calls, and set-up made none of its own.
    EXPECT_THAT(f.autostart->calls(), ElementsAre("enable", "disable"));

    // From here enabling fails, and the save must succeed all the same.
    f.autostart->fail_with("enable start at login: Permission denied");
    record["autostartEnabled"] = true;
    EXPECT_TRUE(f.call("save_settings", {{"settings", record}}));
}

TEST(SettingsEffects, ThePagesRecordNeverMovesTheWindowOrChangesTheToken) {
    SettingsFixture f;
    json stored = f.page_record();
    {
        // Moves made on the native side after the page took its record. The braces release the
        // lock before save_settings needs the store.
        auto lock = (*f.app->db.get())->lock().value();
        Settings settings = lock->get_settings().value();
        settings.panel_x = 100;
        settings.panel_y = 120;
        settings.capsule_x = 900;
        settings.capsule_dock_edge = "top";
        ASSERT_TRUE(lock->save_settings(settings));
    }
    json record = stored;  // older than the moves above
    record["panelX"] = 5;
    record["capsuleDockEdge"] = "left";
    record["windowMode"] = "capsule";
    record["aiApiToken"] = "0123456789abcdef0123456789abcdef";
    // The one edited key that the page may change: it shows that the save went through while the
    // other edits were dropped.
    record["dailyCapacityMin"] = 300;
    json saved = f.value("save_settings", {{"settings", record}});
    EXPECT_EQ(saved["dailyCapacityMin"], 300);
    // This is the stored 100, not the 5 the page sent. panelY was not edited, but the record
    // carried its value from before the move, and 120 still stands.
    EXPECT_EQ(saved["panelX"], 100);
    EXPECT_EQ(saved["panelY"], 120);
    EXPECT_EQ(saved["capsuleX"], 900);
    EXPECT_EQ(saved["capsuleDockEdge"], "top");
    EXPECT_EQ(saved["windowMode"], "panel");
    EXPECT_EQ(saved["aiApiToken"], stored["aiApiToken"]);
}

TEST(SettingsEffects, AVisibleReminderCardMovesToItsNewPlace) {
    SettingsFixture f;
    ReminderPopupPayload card{"periodic",   "rest", "Stand up",  "",
                              std::nullopt, false,  std::nullopt};
    ASSERT_TRUE(show_reminder_popup(*f.app, **f.app->db.get(), card));
    json record = f.page_record();
    // The card is not shown a second time: the save alone has to move the open window.
    record["reminderPosition"] = "bottom-left";
    ASSERT_TRUE(f.call("save_settings", {{"settings", record}}));
    EXPECT_EQ(f.desktop.fake_window("reminder-popup")->state().position,
              (LogicalPosition{20, 962}));
}

TEST(SettingsEffects, AFailedLocalApiRestartComesAfterEveryOtherEffect) {
    SettingsFixture f;
    (*f.app->api_server.get())->poison_running_slot();
    json record = f.page_record();
    record["autostartEnabled"] = true;
    // With the slot poisoned above, restarting the local API for this new port fails.
    record["aiApiPort"] = 21999;
    auto answer = f.call("save_settings", {{"settings", record}});
    // An error here does not mean that nothing was saved: the caller gets the restart's failure
    // although the store, start at login and the event are all done.
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "api server lock poisoned");
    // The record is saved, and everything that follows a save happened.
    EXPECT_EQ(f.page_record()["aiApiPort"], 21999);
    EXPECT_TRUE(f.autostart->enabled());
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated"));
}

}  // namespace
}  // namespace orvane
