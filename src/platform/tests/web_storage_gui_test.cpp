// Real windows under an X server: every window's pages share one local storage, a change made
// in one window reaches the others as a `storage` event, and the storage is kept in the data
// directory the desktop was given, so a later desktop on that directory reads it back.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "config/assets.h"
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
  protected:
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

}  // namespace
}  // namespace orvane
