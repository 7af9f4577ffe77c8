// A desktop application on the in-memory desktop: the command table installed, the main window
// created hidden, and the set-up step run against a store in a temporary data directory.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/command_table.h"
#include "app/lifecycle.h"
#include "app/shell_parts.h"
#include "config/main_window.h"
#include "db/tests/store_fixture.h"
#include "platform/fake_desktop.h"
#include "records/settings.h"
#include "support/env.h"

namespace orvane {

// The data directory the set-up step resolves from the environment below.
inline std::filesystem::path data_dir_below(const std::filesystem::path& xdg_data_home) {
    return xdg_data_home / "com.velloran.desktop";
}

struct AppFixture {
    explicit AppFixture(const WindowFeaturesFactory& make_windows = make_main_window_features)
        : app(make_app_context(desktop, runner, make_windows)) {
        install_command_table(registry, app);
        main_window = std::dynamic_pointer_cast<FakeWindow>(
            desktop.create_window(main_window_definition()).value());
    }

    // The environment of a user whose data lives below `xdg_data_home`.
    static EnvLookup env_with_data_home(const std::filesystem::path& xdg_data_home) {
        return orvane::testing::env_of({{"XDG_DATA_HOME", xdg_data_home.string()}});
    }

    SetupOptions options() const {
        SetupOptions options;
        options.env = env_with_data_home(dir.path());
        options.store_time = StoreTime{clock, zone_named("Europe/Berlin")};
        // Long enough that no test sees the maintenance unless it asks for it.
        options.maintenance_delay = std::chrono::hours(1);
        return options;
    }

    // Stores settings in the data directory before the set-up step opens it. The local API
    // listens on any free port so that suites running side by side never meet.
    void store_settings(const std::function<void(Settings&)>& change = {}) {
        auto store = Database::open(data_dir_below(dir.path()));
        ASSERT_TRUE(store) << store.error();
        Settings settings = settings_default();
        settings.ai_api_port = 0;
        if (change) change(settings);
        ASSERT_TRUE(store->save_settings(settings));
        settings_stored = true;
    }

    Status setup() { return setup_with(options()); }
    Status setup_with(const SetupOptions& given) {
        if (!settings_stored) store_settings();
        return setup_app(*app, given);
    }

    CommandResult call(std::string_view name, nlohmann::json args = nlohmann::json::object()) {
        return desktop.invoke("main", name, std::move(args));
    }
    // The result value of a call that must succeed.
    nlohmann::json value(std::string_view name, nlohmann::json args = nlohmann::json::object()) {
        auto answer = call(name, std::move(args));
        if (!answer) ADD_FAILURE() << name << " failed: " << answer.error();
        return answer ? answer->value() : nlohmann::json();
    }

    // Names of the events the main window received since the last call.
    std::vector<std::string> take_events() {
        std::vector<std::string> names;
        for (const auto& event : main_window->events()) names.push_back(event.name);
        main_window->clear_events();
        return names;
    }

    TempDir dir;
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(at("2025-03-10T12:00:00+00:00"));
    CommandRegistry registry;
    FakeDesktop desktop{registry};
    ThreadTaskRunner runner;
    std::shared_ptr<AppContext> app;
    std::shared_ptr<FakeWindow> main_window;
    bool settings_stored = false;
};

}  // namespace orvane
