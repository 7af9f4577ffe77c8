// The desktop services on a real X server: key grabs fired by xdotool (also with Caps Lock
// on), a combination another client holds reported as taken, the clipboard read of text that
// another client owns, and file choosers answered as a user would.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_desktop_services.h"
#include "platform/gtk/main_queue.h"
#include "platform/gtk/page_driver.h"
#include "platform/gtk/x11_global_shortcuts.h"
#include "support/temp_dir.h"

// Xlib last: it defines macros (Status, ...) that would clash with our names.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Status

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a command line in the background, so the main loop keeps serving the X server.
std::future<int> run_async(std::string command) {
    return std::async(std::launch::async, [command] { return std::system(command.c_str()); });
}

// Waits for a worker's answer while the main loop runs.
template <typename T>
T spin_for_answer(std::future<T>& answer, std::chrono::milliseconds timeout = 10s) {
    const bool ready =
        spin_until([&] { return answer.wait_for(0ms) == std::future_status::ready; }, timeout);
    EXPECT_TRUE(ready) << "no answer in time";
    return answer.get();
}

Accelerator accelerator(std::string_view text) {
    auto parsed = parse_accelerator(text);
    EXPECT_TRUE(parsed) << parsed.error();
    return parsed.value_or(Accelerator{});
}

class DesktopServicesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gdk_set_allowed_backends("x11");
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        queue = new std::shared_ptr<MainQueue>(MainQueue::create());  // owned by the main thread
    }
    static void TearDownTestSuite() {
        delete queue;
        queue = nullptr;
    }
    static std::shared_ptr<MainQueue> shared_queue() { return *queue; }
    static inline std::shared_ptr<MainQueue>* queue = nullptr;
};

TEST_F(DesktopServicesTest, GrabbedCombinationFiresWithItsTimeAlsoUnderCapsLock) {
    std::vector<ShortcutPress> presses;
    auto created = X11GlobalShortcuts::create(
        shared_queue(), [&](const ShortcutPress& press) { presses.push_back(press); });
    ASSERT_TRUE(created) << created.error();
    auto& shortcuts = **created;
    ASSERT_TRUE(shortcuts.register_shortcut(accelerator("Alt+Space")));
    ASSERT_TRUE(shortcuts.register_shortcut(accelerator("Control+Shift+KeyK")));
    ASSERT_TRUE(shortcuts.register_shortcut(accelerator("Alt+Space")));  // held already

    auto pressed = [&](std::string_view text) {
        const Accelerator wanted = accelerator(text);
        return std::count_if(presses.begin(), presses.end(), [&](const ShortcutPress& p) {
            return p.accelerator == wanted && p.state == ShortcutKeyState::pressed;
        });
    };
    auto typed = run_async("xdotool key alt+space");
    ASSERT_TRUE(spin_until([&] { return pressed("Alt+Space") == 1; }, 5s));
    EXPECT_EQ(typed.get(), 0);
    EXPECT_NE(presses.front().time, 0u);

    // The lock keys do not change what the combination is.
    typed = run_async("xdotool key Caps_Lock && xdotool key ctrl+shift+k && xdotool key Caps_Lock");
    EXPECT_TRUE(spin_until([&] { return pressed("Control+Shift+KeyK") == 1; }, 5s));
    EXPECT_EQ(typed.get(), 0);

    // A combination that is not grabbed never reaches the handler.
    typed = run_async("xdotool key alt+m");
    EXPECT_EQ(typed.get(), 0);
    spin_for(200ms);
    EXPECT_EQ(pressed("Alt+M"), 0);

    shortcuts.unregister_all();
    typed = run_async("xdotool key alt+space");
    EXPECT_EQ(typed.get(), 0);
    spin_for(200ms);
    EXPECT_EQ(pressed("Alt+Space"), 1);
}

TEST_F(DesktopServicesTest, CombinationHeldByAnotherClientIsTakenUntilItLetsGo) {
    // Another X client, on its own connection, holds Alt+L.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const ::Window root = DefaultRootWindow(other);
    const int keycode = XKeysymToKeycode(other, XK_l);
    XGrabKey(other, keycode, Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    auto created = X11GlobalShortcuts::create(shared_queue(), {});
    ASSERT_TRUE(created) << created.error();
    auto& shortcuts = **created;
    auto taken = shortcuts.register_shortcut(accelerator("alt+KeyL"));
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error(), "Alt+KeyL is already grabbed by another client");
    // Nothing of the refused grab stays behind: another combination still registers.
    EXPECT_TRUE(shortcuts.register_shortcut(accelerator("Alt+M")));

    XUngrabKey(other, keycode, Mod1Mask, root);
    XSync(other, False);
    EXPECT_TRUE(shortcuts.register_shortcut(accelerator("Alt+L")));

    // Ours now: the other client is refused in turn, until we let go.
    auto refused_for_other = [&] {
        static std::atomic<int> last_error{0};
        last_error = 0;
        auto handler = XSetErrorHandler(+[](Display*, XErrorEvent* event) {
            last_error = event->error_code;
            return 0;
        });
        XGrabKey(other, keycode, Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
        XSync(other, False);
        XSetErrorHandler(handler);
        XUngrabKey(other, keycode, Mod1Mask, root);
        XSync(other, False);
        return last_error == BadAccess;
    };
    EXPECT_TRUE(refused_for_other());
    shortcuts.unregister_all();
    EXPECT_FALSE(refused_for_other());
    XCloseDisplay(other);
}

TEST_F(DesktopServicesTest, ClipboardReadsTextAnotherClientOwns) {
    testing::TempDir dir;
    GtkClipboardReader clipboard(shared_queue());
    auto read_off_main = [&] {
        std::future<Result<std::string>> answer =
            std::async(std::launch::async, [&] { return clipboard.read_text(); });
        return spin_for_answer(answer);
    };

    // xclip stays in the background as the selection's owner of `bytes` as `target`. Its first
    // process ends before the one left in the background has taken the selection (on a busy
    // machine the read then met the owner before it), so the owner is waited for.
    Display* probe = XOpenDisplay(nullptr);
    ASSERT_NE(probe, nullptr);
    const Atom selection = XInternAtom(probe, "CLIPBOARD", False);
    auto own = [&](const std::string& target, const std::string& bytes) {
        const ::Window before = XGetSelectionOwner(probe, selection);
        const fs::path file = dir.path() / "clip";
        std::ofstream(file, std::ios::binary) << bytes;
        const std::string type = target.empty() ? "" : " -t " + target;
        if (run_async("xclip -selection clipboard" + type + " -i '" + file.string() + "'").get() !=
            0) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            const ::Window owner = XGetSelectionOwner(probe, selection);
            if (owner != None && owner != before) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
    };
    struct Case {
        const char* what;
        std::string target, bytes, text;
    };
    const Case cases[] = {
        {"plain text, untrimmed", "", "买牛奶 buy milk\n", "买牛奶 buy milk\n"},
        // A stray byte and a cut-off character are repaired, not refused.
        {"broken bytes", "UTF8_STRING", std::string("caf\xff milk \xe4\xb9", 12),
         "caf\uFFFD milk \uFFFD"},
        {"an owner with only Latin-1 STRING", "STRING", std::string("caf\xe9", 4), "caf\u00e9"},
        {"an image is no text", "image/png", std::string("\x89PNG\r\n\x1a\n", 8), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(own(c.target, c.bytes));
        auto text = read_off_main();
        ASSERT_TRUE(text) << text.error();
        EXPECT_EQ(*text, c.text);
    }

    ASSERT_TRUE(own("UTF8_STRING", std::string("caf\xff", 4)));
    auto broken_on_main = clipboard.read_text();
    ASSERT_TRUE(broken_on_main) << broken_on_main.error();
    EXPECT_EQ(*broken_on_main, "caf\uFFFD");
    ASSERT_TRUE(own("image/png", std::string("\x89PNG\r\n\x1a\n", 8)));

    // On the main thread GTK waits itself.
    auto on_main = clipboard.read_text();
    ASSERT_TRUE(on_main) << on_main.error();
    EXPECT_EQ(*on_main, "");
    XCloseDisplay(probe);
}

// The file chooser dialog on screen, once there is one.
GtkFileChooser* open_chooser() {
    GtkFileChooser* found = nullptr;
    spin_until(
        [&] {
            GList* windows = gtk_window_list_toplevels();
            for (GList* item = windows; item != nullptr; item = item->next) {
                if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) &&
                    gtk_widget_get_visible(GTK_WIDGET(item->data))) {
                    found = GTK_FILE_CHOOSER(item->data);
                }
            }
            g_list_free(windows);
            return found != nullptr;
        },
        5s);
    return found;
}

TEST_F(DesktopServicesTest, FileChoosersAnswerWithTheChoiceOrNothing) {
    testing::TempDir dir;
    GtkFileDialogs dialogs(shared_queue(), [](std::string_view) { return nullptr; });
    FileDialogRequest request{"", "JSON", "json", "Orvane-backup-2025-03-01.json", "main"};

    // Saved under the suggested name in the folder the user picked.
    auto answer = std::async(std::launch::async, [&] { return dialogs.save_file(request); });
    GtkFileChooser* chooser = open_chooser();
    ASSERT_NE(chooser, nullptr);
    GCharPtr suggested(gtk_file_chooser_get_current_name(chooser));
    EXPECT_STREQ(suggested.get(), "Orvane-backup-2025-03-01.json");
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    ASSERT_NE(filter, nullptr);
    EXPECT_STREQ(gtk_file_filter_get_name(filter), "JSON");
    gtk_file_chooser_set_current_folder(chooser, dir.path().c_str());
    spin_for(100ms);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    auto saved = spin_for_answer(answer);
    ASSERT_TRUE(saved) << saved.error();
    ASSERT_TRUE(*saved);
    EXPECT_EQ((*saved)->path, (dir.path() / "Orvane-backup-2025-03-01.json").string());
    EXPECT_EQ((*saved)->uri.rfind("file://", 0), 0u);

    // Cancelled.
    answer = std::async(std::launch::async, [&] { return dialogs.save_file(request); });
    chooser = open_chooser();
    ASSERT_NE(chooser, nullptr);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    auto cancelled = spin_for_answer(answer);
    ASSERT_TRUE(cancelled) << cancelled.error();
    EXPECT_FALSE(*cancelled);

    // Opened: an existing file.
    const fs::path backup = dir.path() / "backup.json";
    std::ofstream(backup) << "{}";
    answer = std::async(std::launch::async, [&] { return dialogs.open_file(request); });
    chooser = open_chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(gtk_file_chooser_select_filename(chooser, backup.c_str()));
    spin_for(200ms);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    auto opened = spin_for_answer(answer);
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_TRUE(*opened);
    EXPECT_EQ((*opened)->path, backup.string());

    // Waiting on the main thread would stop the dialog itself.
    auto refused = dialogs.open_file(request);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "a file dialog cannot wait on the main thread");
}

}  // namespace
}  // namespace orvane
