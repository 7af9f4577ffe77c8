// The shell's page-less parts on the in-memory desktop: a main window, a store on a fixed clock,
// the shared state objects, a fake tray and window features that log what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/main_window.h"
#include "db/tests/store_fixture.h"
#include "platform/fake_desktop.h"
#include "records/settings.h"
#include "shell/fake_tray.h"
#include "shell/main_window_features.h"
#include "shell/shell_context.h"
#include "shell/tray_menu.h"
#include "state/db_state.h"
#include "state/window_state.h"

namespace orvane {

// The main window's features, with every call written to a log. A call given the store (made
// with the DbState lock held) off the main thread is a test failure.
class LoggingWindowFeatures final : public WindowFeatures {
  public:
    // Holds the desktop by reference and hands the desktop and the state on to the real features,
    // so both must outlive this object. The fixture passes its fixed clock; the default is the
    // system's.
    LoggingWindowFeatures(Desktop& desktop, WindowSideState& state,
                          std::shared_ptr<const Clock> clock = system_clock())
        : m_desktop(desktop), m_inner(desktop, state, std::move(clock)) {}

    // The call is logged before the thread check and the real work, so the log also shows calls
    // that fail. The mode is part of the entry, as in "apply_window_mode capsule".
    Result<std::string> apply_window_mode(Database& db, std::string_view mode) override {
        log.push_back("apply_window_mode " + std::string(mode));
        expect_main_thread("apply_window_mode");
        return m_inner.apply_window_mode(db, mode);
    }
    // The real save runs after the log entry, so a test can check both the mode that was asked for
    // and the settings it left behind.
    Status save_main_window_geometry(Database& db, std::string_view mode) override {
        log.push_back("save_main_window_geometry " + std::string(mode));
        expect_main_thread("save_main_window_geometry");
        return m_inner.save_main_window_geometry(db, mode);
    }
    // Takes no store, so it may come from any thread as far as the check here goes.
    void main_view_drawn(std::string_view mode) override {
        log.push_back("main_view_drawn " + std::string(mode));
        m_inner.main_view_drawn(mode);
    }
    Result<bool> set_click_through(bool enabled) override {
        log.push_back(std::string("set_click_through ") + (enabled ? "true" : "false"));
        return m_inner.set_click_through(enabled);
    }
    // The two ways of showing get different entries, so a test can tell whether the focus was
    // asked for.
    void show_main_window(Focus focus) override {
        log.push_back(focus == Focus::take ? "show_main_window take focus" : "show_main_window");
        m_inner.show_main_window(focus);
    }
    void hide_capsule_preview() override {
        log.push_back("hide_capsule_preview");
        m_inner.hide_capsule_preview();
    }
    void hide_reminder_popup() override {
        log.push_back("hide_reminder_popup");
        m_inner.hide_reminder_popup();
    }
    void hide_quick_capture() override {
        log.push_back("hide_quick_capture");
        m_inner.hide_quick_capture();
    }
    Status toggle_quick_capture_window() override {
        log.push_back("toggle_quick_capture_window");
        return m_inner.toggle_quick_capture_window();
    }
    Result<Settings> restore_default_panel_size(Database& db) override {
        log.push_back("restore_default_panel_size");
        expect_main_thread("restore_default_panel_size");
        return m_inner.restore_default_panel_size(db);
    }
    // The two measures are left out of the entry; a test that cares about them has to look at the
    // result.
    Result<std::string> apply_capsule_layout(Database& db, double top, double bottom) override {
        log.push_back("apply_capsule_layout");
        expect_main_thread("apply_capsule_layout");
        return m_inner.apply_capsule_layout(db, top, bottom);
    }
    // Only the collapsed flag is logged, peek is not.
    Result<bool> apply_capsule_collapsed(Database& db, bool collapsed, bool peek) override {
        log.push_back(std::string("apply_capsule_collapsed ") + (collapsed ? "true" : "false"));
        expect_main_thread("apply_capsule_collapsed");
        return m_inner.apply_capsule_collapsed(db, collapsed, peek);
    }
    Result<Settings> snap_capsule_to_dock(Database& db) override {
        log.push_back("snap_capsule_to_dock");
        expect_main_thread("snap_capsule_to_dock");
        return m_inner.snap_capsule_to_dock(db);
    }
    // The payload is moved on to the real features, so it cannot be read here after the call.
    Result<CapsulePreviewPayload> show_capsule_preview_window(
        const Settings& settings, CapsulePreviewPayload payload) override {
        log.push_back("show_capsule_preview_window");
        return m_inner.show_capsule_preview_window(settings, std::move(payload));
    }
    // The label alone goes into the entry, while the route, title and size are passed on unlogged.
    Status open_sub_window(const std::string& label, const std::string& route,
                           const std::string& title, std::optional<double> width,
                           std::optional<double> height) override {
        log.push_back("open_sub_window " + label);
        return m_inner.open_sub_window(label, route, title, width, height);
    }
    void install_main_window_events(std::function<DbState()> db,
                                    std::function<void()> on_destroyed) override {
        log.push_back("install_main_window_events");
        m_inner.install_main_window_events(std::move(db), std::move(on_destroyed));
    }

    // Grows in call order until a test clears it, so a check after several steps sees the entries
    // of all of them.
    std::vector<std::string> log;

  private:
    // A failure is recorded but does not stop the call, so the test goes on and names the call
    // that broke the rule.
    void expect_main_thread(std::string_view call) const {
        EXPECT_TRUE(m_desktop.on_main_thread())
            << call << " ran off the main thread with the store";
    }
    Desktop& m_desktop;
    MainWindowFeatures m_inner;
};

// The members are built in the order they are declared and destroyed in reverse, and several take
// others as arguments, so moving one can break the set-up. Functions in the context keep the
// fixture's address, so it must stay where it was built.
struct ShellFixture {
    using Env = std::map<std::string, std::string>;
    explicit ShellFixture(Env env_values = {}) : env(std::move(env_values)) {
        WindowDefinition main = main_window_definition();
        main.visible = true;
        main.position = LogicalPosition{800, 300};  // away from every edge
        // The desktop returns the general window type. The cast gives tests the fake's extras,
        // such as its events and fire.
        main_window = std::dynamic_pointer_cast<FakeWindow>(desktop.create_window(main).value());
        // The store is handed over as a function that reads db on each call, so a test may replace
        // it, even with null, after the fixture is built.
        context = std::shared_ptr<ShellContext>(new ShellContext{
            desktop, desktop, [this] { return db; }, state.presentation_dnd, state.click_through,
            state.shortcuts, tray_state, windows,
            [](std::function<void()> work) {
                // Runs the work at once on the caller's thread, so its effects are there when the
                // call returns. True means that a thread could be started.
                work();
                return true;
            },
            [this](const std::string& name) -> std::optional<std::string> {
                // Looks only in the fixture's own map; a name missing there counts as unset,
                // whatever the real environment holds.
                auto found = env.find(name);
                if (found == env.end()) return std::nullopt;
                return found->second;
            },
            // No shortcut status kept; the fixture owns its window features, the context only
            // points at them.
            nullptr, std::shared_ptr<WindowFeatures>(std::shared_ptr<void>(), &windows)});
    }

    Database& store() { return **store_lock(); }
    Result<DbGuard::Lock> store_lock() { return db->lock(); }

    Settings settings() { return db->lock().value()->get_settings().value(); }
    // Reads, changes and writes the settings under one lock. The change function must not ask for
    // the store itself, since the lock is held while it runs.
    void save(const std::function<void(Settings&)>& change) {
        auto lock = db->lock().value();
        Settings settings = lock->get_settings().value();
        change(settings);
        ASSERT_TRUE(lock->save_settings(settings));
    }

    // Uses the settings as they are at the call, so a language or shortcut must be saved before it
    // to appear in the menu.
    Status build_tray() { return setup_tray(context, tray, settings()); }

    // Events the main window received since the last call: "name payload".
    std::vector<std::string> take_events() {
        std::vector<std::string> taken;
        for (const auto& event : main_window->events()) {
            taken.push_back(event.name + " " + event.payload);
        }
        // Clearing here makes each call return only what came after the one before.
        main_window->clear_events();
        return taken;
    }

    // Opens the window visible and with no content, so a test can watch what happens to it. The
    // label is how the code under test finds it.
    std::shared_ptr<FakeWindow> open_window(const std::string& label) {
        WindowDefinition definition;
        definition.label = label;
        definition.visible = true;
        return std::dynamic_pointer_cast<FakeWindow>(desktop.create_window(definition).value());
    }

    Env env;
    // Declared before the store, so the folder is there when the store opens and outlasts this
    // fixture's hold on it.
    TempDir dir;
    // Stands still until a test advances it. Noon in UTC is 13:00 in Berlin on this date, so a few
    // minutes more stay within the day 2025-03-10.
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(at("2025-03-10T12:00:00+00:00"));
    DbState db = make_db_state(
        Database::open(dir.path(), StoreTime{clock, zone_named("Europe/Berlin")}).value());
    CommandRegistry registry;
    FakeDesktop desktop{registry};
    std::shared_ptr<FakeWindow> main_window;
    WindowSideState state;
    TrayMenuState tray_state{"tray lock poisoned"};
    // Needs the desktop, the state and the clock, so it has to come after them.
    LoggingWindowFeatures windows{desktop, state, clock};
    std::shared_ptr<FakeTrayBackend> tray = std::make_shared<FakeTrayBackend>();
    // Comes last because it refers to almost everything above; this pointer is therefore the first
    // to go.
    std::shared_ptr<ShellContext> context;
};

}  // namespace orvane
