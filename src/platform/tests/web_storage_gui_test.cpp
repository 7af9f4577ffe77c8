// Real windows under an X server: every window's pages share one local storage, a change made
// in one window reaches the others as a `storage` event, and the storage is kept in the data
// directory the desktop was given, so a later desktop on that directory reads it back. The
// desktop's end leaves none of the engine's processes behind and loses no storage written just
// before it, also when a busy machine holds the page's process up.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "config/assets.h"
#include "platform/gtk/engine_processes.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/page_driver.h"
#include "tests/support/brotli_stream.h"
#include "tests/support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::brotli;

// A page without scripts of its own: the test drives it by evaluation.
struct StoragePage {
    std::string stream = brotli("<!doctype html><html><body><p>storage</p></body></html>");
    PackedEntry entry{"/storage.html", reinterpret_cast<const unsigned char*>(stream.data()),
                      stream.size()};
    AssetTable table{std::span<const PackedEntry>(&entry, 1), {}, {}};
};

class WebStorageTest : public ::testing::Test {
  public:
    std::unique_ptr<GtkDesktop> start_desktop(const fs::path& website_data) {
        auto created =
            GtkDesktop::create({&page.table, &commands, "orvane-test", website_data.string()});
        EXPECT_TRUE(created) << created.error();
        return created ? std::move(*created) : nullptr;
    }

    static std::shared_ptr<GtkWebWindow> open(GtkDesktop& desktop, const std::string& label,
                                              int x) {
        WindowDefinition definition;
        definition.label = label;
        definition.url = "storage.html";
        definition.size = {320, 200};
        definition.position = LogicalPosition{static_cast<double>(x), 40};
        auto window = desktop.create_window(definition);
        EXPECT_TRUE(window) << window.error();
        if (!window) return nullptr;
        auto gtk = std::dynamic_pointer_cast<GtkWebWindow>(*window);
        EXPECT_TRUE(gtk->show());
        const bool loaded = spin_until(
            [&] {
                // about:blank is "complete" too: wait for the page itself.
                return evaluate_in_page(gtk->web_view(),
                                        "location.pathname + ' ' + document.readyState") ==
                       "\"/storage.html complete\"";
            },
            20s);
        EXPECT_TRUE(loaded) << label << " never finished loading";
        return gtk;
    }

    StoragePage page;
    CommandRegistry commands;
    testing::TempDir dir;
};

TEST_F(WebStorageTest, WindowsShareOneStorageThatOutlivesTheShell) {
    const fs::path website_data = dir.path() / "webview";
    {
        auto desktop = start_desktop(website_data);
        ASSERT_NE(desktop, nullptr);
        auto writer = open(*desktop, "main", 20);
        auto reader = open(*desktop, "quick-capture", 400);
        ASSERT_NE(writer, nullptr);
        ASSERT_NE(reader, nullptr);

        ASSERT_EQ(evaluate_in_page(reader->web_view(),
                                   "(window.seen = [], addEventListener('storage', e => "
                                   "seen.push([e.key, e.newValue])), true)"),
                  "true");
        ASSERT_EQ(
            evaluate_in_page(writer->web_view(),
                             "(localStorage.setItem('orvane_probe_v1', '{\"mode\":\"dark\"}'),"
                             " true)"),
            "true");
        const bool heard = spin_until(
            [&] { return evaluate_in_page(reader->web_view(), "seen.length") == "1"; }, 10s);
        ASSERT_TRUE(heard) << "the other window heard no storage event";
        EXPECT_EQ(evaluate_in_page(reader->web_view(), "seen[0]"),
                  R"(["orvane_probe_v1","{\"mode\":\"dark\"}"])");
        // The writer itself is not told of its own change.
        EXPECT_EQ(evaluate_in_page(writer->web_view(), "typeof window.seen"), "\"undefined\"");
        EXPECT_EQ(evaluate_in_page(reader->web_view(), "localStorage.getItem('orvane_probe_v1')"),
                  R"("{\"mode\":\"dark\"}")");

        // The storage is written under the directory the desktop was given, nowhere else.
        const bool on_disk = spin_until(
            [&] {
                std::error_code error;
                return fs::exists(website_data / "localstorage", error) &&
                       !fs::is_empty(website_data / "localstorage", error);
            },
            15s);
        EXPECT_TRUE(on_disk) << "no local storage under " << website_data;
        // Give the storage process its moment to write the change through before the desktop goes.
        spin_for(1500ms);
        ASSERT_TRUE(writer->close());
        ASSERT_TRUE(reader->close());
    }
    {
        auto desktop = start_desktop(website_data);
        ASSERT_NE(desktop, nullptr);
        auto later = open(*desktop, "main", 20);
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(evaluate_in_page(later->web_view(), "localStorage.getItem('orvane_probe_v1')"),
                  R"("{\"mode\":\"dark\"}")");
        ASSERT_TRUE(later->close());
    }
}

TEST_F(WebStorageTest, ShellsOnOtherDirectoriesDoNotShareStorage) {
    auto desktop = start_desktop(dir.path() / "other");
    ASSERT_NE(desktop, nullptr);
    auto window = open(*desktop, "main", 20);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(evaluate_in_page(window->web_view(), "localStorage.getItem('orvane_probe_v1')"),
              "null");
    ASSERT_TRUE(window->close());
}

// How a process ends as the application ends: a page writes to its storage, and the desktop goes
// at once (the loop has ended, as on a quit), then the process exits. `hold` stops the page's
// process while the desktop goes, for `hold_for`, as a busy machine may; for good when negative.
// Exits with 0 when the desktop left none of its page processes running; the storage process's
// ids go to `storage_pids` for the parent to wait on.
[[noreturn]] void write_and_quit(WebStorageTest& test, const fs::path& website_data,
                                 const fs::path& storage_pids, std::chrono::milliseconds hold_for) {
    auto desktop = test.start_desktop(website_data);
    if (!desktop) std::_Exit(10);
    auto window = WebStorageTest::open(*desktop, "main", 20);
    if (!window) std::_Exit(11);
    if (evaluate_in_page(window->web_view(),
                         "(localStorage.setItem('orvane_quit_v1', 'kept'), true)") != "true") {
        std::_Exit(12);
    }
    const auto processes = engine_processes();
    std::ofstream pids(storage_pids);
    bool content = false;
    for (const auto& process : processes) {
        if (process.kind == EngineProcessKind::storage) pids << process.pid << "\n";
        content = content || process.kind == EngineProcessKind::content;
    }
    pids.close();
    if (!content) std::_Exit(13);
    std::thread release;
    if (hold_for != std::chrono::milliseconds::zero()) {
        for (const auto& process : processes) {
            if (process.kind == EngineProcessKind::content) ::kill(process.pid, SIGSTOP);
        }
        if (hold_for > std::chrono::milliseconds::zero()) {
            release = std::thread([processes, hold_for] {
                std::this_thread::sleep_for(hold_for);
                for (const auto& process : processes) ::kill(process.pid, SIGCONT);
            });
        }
    }
    window.reset();
    desktop.reset();
    if (release.joinable()) release.join();
    for (const auto& process : processes) {
        if (process.kind == EngineProcessKind::content && !process_ended(process.pid)) {
            std::fprintf(stderr, "page process %d still runs after the desktop went\n",
                         static_cast<int>(process.pid));
            std::_Exit(14);
        }
    }
    // No destructors run past exit: the child's own folder (not the one it wrote to) goes now.
    std::error_code ignored;
    fs::remove_all(test.dir.path(), ignored);
    std::exit(0);
}

class DesktopEnd : public WebStorageTest,
                   public ::testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(DesktopEnd, EndsThePageProcessesAndKeepsTheStorageWrittenJustBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start: the folder is handed down by name.
    if (const char* inherited = std::getenv("ORVANE_TEST_QUIT_DIR"); inherited == nullptr) {
        ::setenv("ORVANE_TEST_QUIT_DIR", dir.path().c_str(), 1);
    }
    const fs::path shared = std::getenv("ORVANE_TEST_QUIT_DIR");
    const fs::path website_data = shared / "webview";
    const fs::path storage_pids = shared / "storage.pids";
    EXPECT_EXIT(write_and_quit(*this, website_data, storage_pids, GetParam()),
                ::testing::ExitedWithCode(0), "");
    ::unsetenv("ORVANE_TEST_QUIT_DIR");

    // The storage process outlives the child and writes the storage through as it ends; only
    // then may another process read the folder.
    std::ifstream pids(storage_pids);
    for (pid_t pid; pids >> pid;) {
        const bool ended = spin_until([&] { return process_ended(pid); }, 60s);
        EXPECT_TRUE(ended) << "the storage process " << pid << " never ended";
    }
    auto desktop = start_desktop(website_data);
    ASSERT_NE(desktop, nullptr);
    auto later = open(*desktop, "main", 20);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(evaluate_in_page(later->web_view(), "localStorage.getItem('orvane_quit_v1')"),
              R"("kept")");
}

// Not held up; held up for 2 s (less than the desktop waits); held up for good (the desktop
// ends the process itself).
INSTANTIATE_TEST_SUITE_P(WebStorage, DesktopEnd,
                         ::testing::Values(std::chrono::milliseconds(0),
                                           std::chrono::milliseconds(2000),
                                           std::chrono::milliseconds(-1)));

}  // namespace
}  // namespace orvane
