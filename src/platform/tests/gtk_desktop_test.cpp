// Real windows under an X server: the main window on packed pages, the bridge in both
// directions, the page policy, navigation limits, click-through and window geometry.
#include "platform/gtk/gtk_desktop.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "common/sha256.h"
#include "config/assets.h"
#include "config/capabilities.h"
#include "config/csp.h"
#include "config/main_window.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/main_queue.h"
#include "platform/gtk/page_driver.h"
#include "platform/gtk/x11_window_activation.h"
#include "tests/support/brotli_stream.h"

// Xlib last: it defines macros (Status, ...) that would clash with our names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#undef Status

namespace orvane {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

using testing::brotli;

// The build's packed pages plus the check page ("/check.html" and its script), each check
// file an in-memory Brotli stream; entries and hashes kept sorted as the lookups expect.
class CheckPages {
  public:
    CheckPages() {
        fs::path dir = ORVANE_GUI_PAGE_DIR;
        std::string script = read_file(dir / "bridge_check.js");
        m_streams = {brotli(script), brotli(read_file(dir / "index.html"))};
        m_hash = sha256_hash_source(script);
        const AssetTable& real = packed_asset_table();
        m_entries.assign(real.entries.begin(), real.entries.end());
        m_entries.push_back({"/assets/bridge_check.js",
                             reinterpret_cast<const unsigned char*>(m_streams[0].data()),
                             m_streams[0].size()});
        m_entries.push_back({"/check.html",
                             reinterpret_cast<const unsigned char*>(m_streams[1].data()),
                             m_streams[1].size()});
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const PackedEntry& a, const PackedEntry& b) { return a.key < b.key; });
        m_hashes.assign(real.script_hashes.begin(), real.script_hashes.end());
        m_hashes.push_back(m_hash);
        std::sort(m_hashes.begin(), m_hashes.end());
        m_table = AssetTable{m_entries, m_hashes, real.page_hashes};
    }
    const AssetTable& table() const { return m_table; }

  private:
    std::vector<std::string> m_streams;
    std::string m_hash;
    std::vector<std::string_view> m_hashes;
    std::vector<PackedEntry> m_entries;
    AssetTable m_table;
};

const CheckPages& check_pages() {
    static CheckPages instance;
    return instance;
}

WindowDefinition check_window(WindowDefinition definition) {
    definition.url = "check.html";
    return definition;
}

// Kept whatever the outcome, so a failing run can be looked at.
void screenshot(const std::string& name) {
    spin_for(std::chrono::milliseconds(150));  // let the web view paint what it has
    fs::path dir = fs::path(ORVANE_GUI_ARTIFACT_DIR);
    fs::create_directories(dir);
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                 gdk_window_get_height(root));
    if (shot == nullptr) return;
    std::string path = (dir / (name + ".png")).string();
    gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    std::printf("screenshot: %s\n", path.c_str());
}

std::string evaluate(WebKitWebView* view, const std::string& script) {
    return evaluate_in_page(view, script);
}

bool input_shape_is_empty(GtkWidget* widget) {
    Display* display = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(widget));
    ::Window xid = GDK_WINDOW_XID(gtk_widget_get_window(widget));
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, xid, ShapeInput, &count, &ordering);
    if (rects != nullptr) XFree(rects);
    return count == 0;
}

class GtkDesktopTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        commands = new CommandRegistry();
        commands->add("check_echo", [](const CommandCall& call) {
            return CommandResult(
                CommandValue(json{{"args", call.args}, {"caller", call.window_label}}));
        });
        commands->add_async("check_slow", [](CommandCall call, Reply reply) {
            std::thread([call = std::move(call), reply] {
                std::this_thread::sleep_for(std::chrono::milliseconds(call.args.value("wait", 0)));
                // Declared key order survives: the record goes as text.
                reply(CommandValue::from_text(R"({"zeta":1,"alpha":2})"));
            }).detach();
        });
        commands->add("check_needs_id", [](const CommandCall& call) -> CommandResult {
            auto id = CommandArgs(call).text("id");
            if (!id) return fail(id.error());
            return CommandValue(json(*id));
        });
        commands->add("check_report", [](const CommandCall& call) {
            report = call.args;
            return CommandResult(CommandValue(json(nullptr)));
        });
        commands->add("check_event_seen", [](const CommandCall& call) {
            events.push_back(call.args);
            return CommandResult(CommandValue(json(nullptr)));
        });
        auto created = GtkDesktop::create({&pages().table(), commands, "orvane-test", {}});
        ASSERT_TRUE(created) << created.error();
        desktop = created->release();
    }
    static void TearDownTestSuite() {
        delete desktop;
        delete commands;
    }
    void SetUp() override {
        report = nullptr;
        events.clear();
        ASSERT_NE(desktop, nullptr);
    }
    static const CheckPages& pages() { return check_pages(); }
    static std::shared_ptr<GtkWebWindow> open(const WindowDefinition& definition) {
        auto window = desktop->create_window(definition);
        EXPECT_TRUE(window) << window.error();
        return window ? std::dynamic_pointer_cast<GtkWebWindow>(*window) : nullptr;
    }

    static inline CommandRegistry* commands = nullptr;
    static inline GtkDesktop* desktop = nullptr;
    static inline json report;
    static inline std::vector<json> events;
};

TEST_F(GtkDesktopTest, MainWindowPageCallsCommandsAndHearsEvents) {
    auto window = open(check_window(main_window_definition()));
    ASSERT_NE(window, nullptr);
    // Hidden until the application shows it; first shape from the definition.
    EXPECT_EQ(window->is_visible(), false);
    EXPECT_EQ(window->inner_size(), (PhysicalSize{460, 680}));
    ASSERT_TRUE(window->set_position({40, 30}));
    ASSERT_TRUE(window->show());
    bool reported = spin_until([] { return !report.is_null(); }, std::chrono::seconds(20));
    screenshot("main-window-bridge");
    ASSERT_TRUE(reported) << "the page never reported";
    ASSERT_FALSE(report.contains("failure")) << report.dump();

    EXPECT_EQ(report["label"], "main");
    EXPECT_EQ(report["inlineRan"], false) << "an inline script ran despite the policy";
    EXPECT_EQ(report["evalRan"], false) << "eval ran despite the policy";
    EXPECT_EQ(report["echo"],
              (json{{"ok", true},
                    {"value",
                     {{"args", {{"id", "a"}, {"n", 1.5}, {"nested", {{"k", {1, "两"}}}}}},
                      {"caller", "main"}}}}));
    EXPECT_EQ(report["slow"]["value"], (json{{"zeta", 1}, {"alpha", 2}}));
    EXPECT_EQ(report["slowKeys"], (json{"zeta", "alpha"}));  // record key order reaches the page
    EXPECT_EQ(report["unknown"],
              (json{{"ok", false}, {"error", "Command no_such_command not found"}}));
    EXPECT_EQ(report["badArgs"]["error"],
              "invalid args `id` for command `check_needs_id`: command check_needs_id missing "
              "required key id");
    EXPECT_EQ(report["drag"], (json{{"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(report["close"]["error"], "Command plugin:window|close not allowed by ACL");
    EXPECT_EQ(report["notSupported"]["error"], "plugin:tray|new is not supported on this platform");
    EXPECT_EQ(report["listen"]["ok"], true);
    EXPECT_TRUE(window->is_visible().value_or(false));

    // From a worker thread, with a payload that would break any script it were pasted into.
    const json payload = {{"text", "</script>\"'`${x}\\\u2028"}, {"n", 1}};
    std::thread sender([&] { desktop->emit("check-event", payload); });
    sender.join();
    ASSERT_TRUE(spin_until([] { return !events.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(events[0]["name"], "check-event");
    EXPECT_EQ(json::parse(events[0]["payload"].get<std::string>()), payload);
    screenshot("main-window-event");

    // The window never leaves the packed pages.
    webkit_web_view_load_uri(window->web_view(), "http://127.0.0.1:9/elsewhere");
    spin_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(is_page_url(webkit_web_view_get_uri(window->web_view())))
        << webkit_web_view_get_uri(window->web_view());
    EXPECT_EQ(evaluate(window->web_view(), "location.href"), "\"orvane://localhost/check.html\"");

    ASSERT_TRUE(window->close());
    EXPECT_EQ(desktop->window("main"), nullptr);
    EXPECT_EQ(window->show().error(), "window closed");
}

// The colour on screen at a point, as "r,g,b".
std::string screen_colour(int x, int y) {
    GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
    if (pixel == nullptr) return "none";
    const guchar* p = gdk_pixbuf_get_pixels(pixel);
    std::string colour =
        std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    g_object_unref(pixel);
    return colour;
}

// A window taking another shape holds its view: none of its page is on screen, while the page
// goes on running and drawing, so it can draw itself for the new shape; the page shows again
// when the view is released, or by itself once the hold's limit has passed.
TEST_F(GtkDesktopTest, AHeldViewShowsNoneOfItsPageWhileThePageGoesOnDrawing) {
    auto window = open(check_window(main_window_definition()));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->set_position({60, 50}));
    ASSERT_TRUE(window->show());
    WebKitWebView* view = window->web_view();
    // about:blank, which a new view shows until its page starts loading, is "complete" too.
    ASSERT_TRUE(spin_until(
        [&] {
            return evaluate(view, "location.pathname + ' ' + document.readyState") ==
                   "\"/check.html complete\"";
        },
        std::chrono::seconds(20)));
    const auto colour_becomes = [](const std::string& colour) {
        return spin_until([&] { return screen_colour(200, 250) == colour; },
                          std::chrono::seconds(10));
    };
    const std::string blue = "37,99,235";  // the check page's background
    ASSERT_TRUE(colour_becomes(blue)) << screen_colour(200, 250);

    ASSERT_TRUE(window->hold_view(std::chrono::seconds(30)));
    // The page still gets its frames: the hold waits for exactly those.
    EXPECT_EQ(evaluate(view,
                       "new Promise((done) => { let n = 0; const next = () => ++n === 5 ? "
                       "done(n) : requestAnimationFrame(next); requestAnimationFrame(next); })"),
              "5");
    (void)evaluate(view, "document.body.style.background = 'rgb(220, 38, 38)'");
    EXPECT_EQ(evaluate(view,
                       "new Promise((done) => requestAnimationFrame(() => "
                       "requestAnimationFrame(() => done(true))))"),
              "true");
    spin_for(std::chrono::milliseconds(300));
    const std::string held = screen_colour(200, 250);
    screenshot("held-view");
    EXPECT_NE(held, blue) << "the page drawn before the hold is still shown";
    EXPECT_NE(held, "220,38,38") << "the page drawn during the hold is shown";

    ASSERT_TRUE(window->release_view());
    EXPECT_TRUE(colour_becomes("220,38,38")) << screen_colour(200, 250);

    // A hold that nobody releases ends by itself.
    ASSERT_TRUE(window->hold_view(std::chrono::milliseconds(200)));
    (void)evaluate(view, "document.body.style.background = 'rgb(22, 163, 74)'");
    EXPECT_TRUE(colour_becomes("22,163,74")) << screen_colour(200, 250);
    ASSERT_TRUE(window->close());
}

TEST_F(GtkDesktopTest, CallsFromOtherWindowsAndOtherOrigins) {
    WindowDefinition scratch;
    scratch.label = "scratch";
    scratch.size = {300, 200};
    scratch.position = LogicalPosition{600, 40};
    auto window = open(check_window(scratch));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(spin_until([] { return !report.is_null(); }, std::chrono::seconds(20)));
    // Built-in operations are refused to an unknown label; application commands are not.
    EXPECT_EQ(report["drag"]["error"], "Command plugin:window|start_dragging not allowed by ACL");
    EXPECT_EQ(report["listen"]["error"], "Command plugin:event|listen not allowed by ACL");
    EXPECT_EQ(report["echo"]["value"]["caller"], "scratch");

    // Content under another origin is refused like any other navigation away.
    webkit_web_view_load_html(window->web_view(), "<p>elsewhere</p>", "http://example.invalid/");
    spin_for(std::chrono::milliseconds(300));
    EXPECT_EQ(evaluate(window->web_view(), "location.href"), "\"orvane://localhost/check.html\"");
    ASSERT_TRUE(window->close());
}

TEST_F(GtkDesktopTest, BuiltMainPageRunsUnderItsPolicy) {
    WindowDefinition definition = main_window_definition();
    auto window = open(definition);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->show());
    // The bundle's scripts run (they are ours and hashed): the root component renders.
    bool rendered = spin_until(
        [&] {
            return evaluate(window->web_view(),
                            "document.readyState === 'complete' && "
                            "document.getElementById('root').childElementCount > 0") == "true";
        },
        std::chrono::seconds(20));
    screenshot("built-main-page");
    EXPECT_TRUE(rendered);
    EXPECT_EQ(evaluate(window->web_view(), "document.title"), "\"青屿待办\"");
    EXPECT_EQ(evaluate(window->web_view(), "window.__ORVANE__.label"), "\"main\"");
    // Every HTML page carries the policy with the build's script hashes.
    std::string expected =
        content_security_policy_header(page_script_hashes(pages().table(), "/index.html"));
    EXPECT_EQ(evaluate(window->web_view(),
                       "fetch('/index.html?view=quick-capture').then(r => "
                       "r.headers.get('Content-Security-Policy'))"),
              compact_json(json(expected)));
    EXPECT_EQ(evaluate(window->web_view(),
                       "fetch('/assets/nothing-here').then(r => r.headers.get('Content-Type'))"),
              "\"text/html; charset=utf-8\"");  // unknown paths fall back to the page
    ASSERT_TRUE(window->close());
}

TEST_F(GtkDesktopTest, GeometryClickThroughAndMonitors) {
    WindowDefinition definition = main_window_definition();
    definition.label = "capsule-preview";
    definition.visible = true;
    definition.position = LogicalPosition{100, 120};
    auto window = open(definition);
    ASSERT_NE(window, nullptr);
    spin_for(std::chrono::milliseconds(300));

    std::vector<WindowEvent> seen;
    window->set_event_handler([&](const WindowEvent& e) { seen.push_back(e); });

    // Limits of the definition hold.
    ASSERT_TRUE(window->set_size({100, 100}));
    spin_for(std::chrono::milliseconds(200));
    EXPECT_EQ(window->inner_size(), (PhysicalSize{440, 540}));
    ASSERT_TRUE(window->set_size({2000, 2000}));
    spin_for(std::chrono::milliseconds(200));
    EXPECT_EQ(window->inner_size(), (PhysicalSize{720, 960}));
    ASSERT_TRUE(window->set_size({460, 680}));
    ASSERT_TRUE(window->set_position({210, 150}));
    spin_for(std::chrono::milliseconds(200));
    EXPECT_EQ(window->outer_position(), (PhysicalPosition{210, 150}));
    bool moved = std::any_of(seen.begin(), seen.end(), [](const WindowEvent& e) {
        return e.kind == WindowEventKind::Moved && e.position == PhysicalPosition{210, 150};
    });
    EXPECT_TRUE(moved);

    // Operations from a worker thread are carried over to the main loop.
    Result<PhysicalSize> from_worker = fail("not run");
    std::thread worker([&] { from_worker = window->outer_size(); });
    spin_until([&] { return from_worker.has_value(); }, std::chrono::seconds(5));
    worker.join();
    EXPECT_EQ(from_worker, (PhysicalSize{460, 680}));

    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(window->web_view()));
    EXPECT_FALSE(input_shape_is_empty(toplevel));
    ASSERT_TRUE(window->set_ignore_cursor_events(true));
    EXPECT_TRUE(input_shape_is_empty(toplevel));
    ASSERT_TRUE(window->set_ignore_cursor_events(false));
    EXPECT_FALSE(input_shape_is_empty(toplevel));

    auto monitor = window->current_monitor();
    ASSERT_TRUE(monitor && *monitor);
    EXPECT_GT((*monitor)->work_area.width, 0);
    EXPECT_EQ((*monitor)->scale_factor, 1);
    EXPECT_EQ(window->scale_factor(), 1.0);
    EXPECT_TRUE(window->primary_monitor().value_or(std::nullopt).has_value());
    EXPECT_EQ(window->is_always_on_top(), true);
    EXPECT_EQ(window->is_decorated(), false);

    // A window that is not resizable takes the sizes code sets, below the old minimum too, and
    // holds each; resizable again, the limits apply again.
    ASSERT_TRUE(window->set_resizable(false));
    ASSERT_TRUE(window->set_min_size(std::nullopt));
    ASSERT_TRUE(window->set_max_size(std::nullopt));
    for (LogicalSize size : {LogicalSize{280, 34}, LogicalSize{14, 96}, LogicalSize{128, 14}}) {
        ASSERT_TRUE(window->set_size(size));
        spin_for(std::chrono::milliseconds(200));
        EXPECT_EQ(window->inner_size(), (PhysicalSize{size.width, size.height}));
    }
    EXPECT_EQ(window->is_resizable(), false);
    ASSERT_TRUE(window->set_resizable(true));
    ASSERT_TRUE(window->set_min_size(LogicalSize{440, 540}));
    spin_for(std::chrono::milliseconds(200));
    EXPECT_EQ(window->inner_size(), (PhysicalSize{440, 540}));

    // A drag started without the button held ends at the next look at the pointer.
    std::optional<Status> drag_end;
    window->start_dragging([&](Status ended) { drag_end = ended; });
    spin_until([&] { return drag_end.has_value(); }, std::chrono::seconds(2));
    ASSERT_TRUE(drag_end.has_value());
    EXPECT_TRUE(*drag_end);

    ASSERT_TRUE(window->hide());
    EXPECT_EQ(window->is_visible(), false);
    screenshot("geometry");
    ASSERT_TRUE(window->close());
    EXPECT_EQ(seen.back().kind, WindowEventKind::Destroyed);
}

// ---- What a window manager decides (run again with openbox on the display) ----

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

bool window_manager_running() {
    Atom check = XInternAtom(x_display(), "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x_display(), DefaultRootWindow(x_display()), check, 0, 1, False, XA_WINDOW,
                       &type, &format, &count, &after, &data);
    if (data != nullptr) XFree(data);
    return count == 1;
}

std::vector<unsigned long> window_property(::Window window, const char* name, Atom type) {
    Atom atom = XInternAtom(x_display(), name, False);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(x_display(), window, atom, 0, 1024, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        auto* values = reinterpret_cast<unsigned long*>(data);
        out.assign(values, values + count);
        XFree(data);
    }
    return out;
}

bool has_wm_state(GtkWidget* widget, const char* state) {
    XSync(x_display(), False);
    Atom wanted = XInternAtom(x_display(), state, False);
    auto states =
        window_property(GDK_WINDOW_XID(gtk_widget_get_window(widget)), "_NET_WM_STATE", XA_ATOM);
    return std::find(states.begin(), states.end(), wanted) != states.end();
}

::Window active_window() {
    auto active = window_property(DefaultRootWindow(x_display()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? None : active.front();
}

// A plain toplevel of this process, mapped and given time to be managed.
GtkWidget* plain_window(const char* title, int x) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
    gtk_window_move(GTK_WINDOW(window), x, 200);
    gtk_widget_show(window);
    return window;
}

::Window xid_of(GtkWidget* widget) { return GDK_WINDOW_XID(gtk_widget_get_window(widget)); }

// The switch blocks while it waits for the window manager: it runs on a worker while the main
// loop keeps the windows alive.
Status switch_to(const WindowTarget& target) {
    auto pending = std::async(std::launch::async, [target] {
        return X11WindowActivation(std::chrono::milliseconds(1500)).activate(target);
    });
    spin_until(
        [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(10));
    return pending.get();
}

std::string error_text(const Status& status) { return status ? "" : status.error(); }

TEST_F(GtkDesktopTest, WindowManagerKeepsAboveSkipsTheTaskbarAndReportsFocusLoss) {
    if (!window_manager_running()) GTEST_SKIP() << "needs a window manager (with_openbox.sh)";
    WindowDefinition definition = check_window(main_window_definition());
    definition.label = "wm-states";
    definition.visible = true;
    auto window = open(definition);
    ASSERT_NE(window, nullptr);
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(window->web_view()));
    std::vector<WindowEventKind> seen;
    window->set_event_handler([&](const WindowEvent& e) { seen.push_back(e.kind); });
    ASSERT_TRUE(window->set_focus());
    spin_until([&] { return window->is_focused().value_or(false); }, std::chrono::seconds(5));

    EXPECT_TRUE(spin_until([&] { return has_wm_state(toplevel, "_NET_WM_STATE_ABOVE"); },
                           std::chrono::seconds(5)));
    ASSERT_TRUE(window->set_always_on_top(false));
    EXPECT_TRUE(spin_until([&] { return !has_wm_state(toplevel, "_NET_WM_STATE_ABOVE"); },
                           std::chrono::seconds(5)));
    ASSERT_TRUE(window->set_skip_taskbar(true));
    EXPECT_TRUE(spin_until([&] { return has_wm_state(toplevel, "_NET_WM_STATE_SKIP_TASKBAR"); },
                           std::chrono::seconds(5)));
    ASSERT_TRUE(window->set_skip_taskbar(false));
    EXPECT_TRUE(spin_until([&] { return !has_wm_state(toplevel, "_NET_WM_STATE_SKIP_TASKBAR"); },
                           std::chrono::seconds(5)));

    // Another window taking the focus is reported as a focus loss.
    GtkWidget* other = plain_window("Focus thief", 700);
    spin_for(std::chrono::milliseconds(300));
    gtk_window_present(GTK_WINDOW(other));
    EXPECT_TRUE(spin_until(
        [&] {
            return std::find(seen.begin(), seen.end(), WindowEventKind::Unfocused) != seen.end();
        },
        std::chrono::seconds(5)));

    // Shown while not focusable, a window does not take the focus.
    WindowDefinition popup = check_window(WindowDefinition{});
    popup.label = "wm-popup";
    popup.visible = false;
    popup.size = {200, 80};
    auto quiet = open(popup);
    ASSERT_NE(quiet, nullptr);
    ASSERT_TRUE(quiet->set_focusable(false));
    ASSERT_TRUE(quiet->show());
    spin_for(std::chrono::milliseconds(500));
    EXPECT_EQ(quiet->is_visible(), true);
    EXPECT_EQ(quiet->is_focused(), false);
    EXPECT_EQ(active_window(), xid_of(other));
    screenshot("window-manager-states");

    ASSERT_TRUE(quiet->close());
    ASSERT_TRUE(window->close());
    gtk_widget_destroy(other);
}

// Where the X server has a window's top-left corner.
std::pair<int, int> x_position(GtkWidget* widget) {
    XSync(x_display(), False);
    ::Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(x_display(), xid_of(widget), DefaultRootWindow(x_display()), 0, 0, &x, &y,
                          &child);
    return {x, y};
}

TEST_F(GtkDesktopTest, WindowManagerPlacesAWindowShrunkAndMovedToTheRightEdgeAtTheEdge) {
    if (!window_manager_running()) GTEST_SKIP() << "needs a window manager (with_openbox.sh)";
    WindowDefinition definition = check_window(main_window_definition());
    definition.label = "wm-shrink";
    definition.visible = true;
    auto window = open(definition);
    ASSERT_NE(window, nullptr);
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(window->web_view()));
    const int right = WidthOfScreen(DefaultScreenOfDisplay(x_display()));
    ASSERT_TRUE(window->set_resizable(false));
    ASSERT_TRUE(window->set_size({280, 34}));
    ASSERT_TRUE(window->set_position({right - 282.0, 200}));
    ASSERT_TRUE(spin_until([&] { return x_position(toplevel).first == right - 282; },
                           std::chrono::seconds(5)));

    // The capsule tucking itself into the right edge: a 14 px tab flush with it. A window
    // manager keeps a window on screen, so the move must not arrive before the new size.
    ASSERT_TRUE(window->set_size({14, 96}));
    ASSERT_TRUE(window->set_position({right - 14.0, 200}));
    spin_for(std::chrono::milliseconds(500));
    EXPECT_EQ(x_position(toplevel), std::make_pair(right - 14, 200));
    EXPECT_EQ(window->inner_size(), (PhysicalSize{14, 96}));
    ASSERT_TRUE(window->close());
}

// The user dragging a window: the window manager moves it (as a pager asks it to).
void user_moves(GtkWidget* widget, int x, int y) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid_of(widget);
    event.xclient.message_type = XInternAtom(x_display(), "_NET_MOVERESIZE_WINDOW", False);
    event.xclient.format = 32;
    // North-west gravity, x and y given, sent by a pager (the user's own request).
    event.xclient.data.l[0] = (1 << 8) | (1 << 9) | (2 << 12) | NorthWestGravity;
    event.xclient.data.l[1] = x;
    event.xclient.data.l[2] = y;
    XSendEvent(x_display(), DefaultRootWindow(x_display()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x_display());
}

TEST_F(GtkDesktopTest, WindowManagerShowsAHiddenWindowWhereItWasOrWhereItWasMoved) {
    if (!window_manager_running()) GTEST_SKIP() << "needs a window manager (with_openbox.sh)";
    WindowDefinition definition = check_window(main_window_definition());
    definition.label = "wm-hide-show";
    definition.visible = true;
    definition.position = LogicalPosition{100, 100};
    auto window = open(definition);
    ASSERT_NE(window, nullptr);
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(window->web_view()));
    auto wm_state = [&] {
        auto state = window_property(xid_of(toplevel), "WM_STATE",
                                     XInternAtom(x_display(), "WM_STATE", False));
        return state.empty() ? WithdrawnState : static_cast<int>(state.front());
    };
    // Shown there: managed by the window manager, on screen and at that place.
    auto at = [&](int x, int y) -> ::testing::AssertionResult {
        auto there = [&] {
            XWindowAttributes attributes{};
            XGetWindowAttributes(x_display(), xid_of(toplevel), &attributes);
            return wm_state() == NormalState && attributes.map_state == IsViewable &&
                   x_position(toplevel) == std::make_pair(x, y);
        };
        if (spin_until(there, std::chrono::seconds(5))) return ::testing::AssertionSuccess();
        const auto [left, top] = x_position(toplevel);
        XWindowAttributes attributes{};
        XGetWindowAttributes(x_display(), xid_of(toplevel), &attributes);
        return ::testing::AssertionFailure()
               << "the window is at " << left << "," << top
               << (attributes.map_state == IsViewable ? "" : ", not on screen");
    };
    // The user's drag as the application hears of it: the window system's report of the move.
    std::vector<PhysicalPosition> reported;
    window->set_event_handler([&](const WindowEvent& e) {
        if (e.kind == WindowEventKind::Moved) reported.push_back(e.position);
    });
    // Hidden as a person would hide it, not mapped again in the same breath: the window
    // manager has let the window go (no WM_STATE, or withdrawn) before it is shown again.
    auto hide = [&] {
        ASSERT_TRUE(window->hide());
        EXPECT_TRUE(
            spin_until([&] { return wm_state() == WithdrawnState; }, std::chrono::seconds(5)));
    };
    auto user_drags_to = [&](int x, int y) {
        reported.clear();
        // A window shown a moment ago may not be managed yet: the request is made again until
        // the window manager has carried it out.
        for (int attempt = 0; attempt < 10; ++attempt) {
            user_moves(toplevel, x, y);
            const PhysicalPosition wanted{double(x), double(y)};
            if (spin_until(
                    [&] {
                        return std::find(reported.begin(), reported.end(), wanted) !=
                               reported.end();
                    },
                    std::chrono::milliseconds(500))) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(at(100, 100));
    // Limits changed while the window is shown (the panel's, after the capsule's) take its
    // place out of the hints GTK gives the window manager.
    ASSERT_TRUE(window->set_min_size(LogicalSize{420, 520}));
    ASSERT_TRUE(window->set_size({470, 680}));
    ASSERT_TRUE(user_drags_to(650, 320));

    // Hidden and shown again (presentation do-not-disturb), it comes back where the user left
    // it, not where the window manager would place a new window.
    hide();
    // While hidden, its place reads as the one it left (a save on the focus loss of the hide
    // reads it), not the last one the application asked for.
    EXPECT_EQ(window->outer_position(), (PhysicalPosition{650, 320}));
    ASSERT_TRUE(window->show());
    EXPECT_TRUE(at(650, 320));

    // Placed while hidden (the quick-capture form opening centred), it shows there, also when
    // the user dragged it away from the same place the last time.
    hide();
    ASSERT_TRUE(window->set_position({300, 200}));
    ASSERT_TRUE(window->show());
    ASSERT_TRUE(at(300, 200));
    ASSERT_TRUE(user_drags_to(900, 100));
    hide();
    ASSERT_TRUE(window->set_position({300, 200}));
    ASSERT_TRUE(window->show());
    EXPECT_TRUE(at(300, 200));
    ASSERT_TRUE(window->close());
}

TEST_F(GtkDesktopTest, SourceWindowSwitchBringsAWindowForwardAndRefusesAClosedOne) {
    if (!window_manager_running()) GTEST_SKIP() << "needs a window manager (with_openbox.sh)";
    GtkWidget* alpha = plain_window("Switch target Alpha", 100);
    GtkWidget* beta = plain_window("Switch target Beta", 400);
    spin_for(std::chrono::milliseconds(500));

    EXPECT_TRUE(switch_to({std::nullopt, "target ALPHA", ""}));
    EXPECT_EQ(active_window(), xid_of(alpha));
    EXPECT_FALSE(switch_to({std::nullopt, "", "no such app"}));
    EXPECT_TRUE(switch_to({std::nullopt, "beta", ""}));
    EXPECT_EQ(active_window(), xid_of(beta));

    // A minimised window is restored.
    gtk_window_iconify(GTK_WINDOW(alpha));
    spin_until([&] { return has_wm_state(alpha, "_NET_WM_STATE_HIDDEN"); },
               std::chrono::seconds(5));
    EXPECT_TRUE(switch_to({std::nullopt, "alpha", ""}));
    EXPECT_EQ(active_window(), xid_of(alpha));
    EXPECT_TRUE(spin_until([&] { return !has_wm_state(alpha, "_NET_WM_STATE_HIDDEN"); },
                           std::chrono::seconds(5)));

    // By process: this one's windows.
    EXPECT_TRUE(switch_to({static_cast<std::int64_t>(getpid()), "", ""}));

    // A window that has closed is gone.
    gtk_widget_destroy(beta);
    spin_for(std::chrono::milliseconds(300));
    EXPECT_EQ(error_text(switch_to({std::nullopt, "Switch target Beta", ""})), kSourceWindowGone);
    gtk_widget_destroy(alpha);
}

TEST_F(GtkDesktopTest, SourceWindowSwitchThatNobodyCarriesOutFails) {
    if (window_manager_running()) GTEST_SKIP() << "runs on a display without a window manager";
    // A client list as a window manager would keep it, but no manager to act on the request.
    GtkWidget* target = plain_window("Unmanaged target", 100);
    spin_for(std::chrono::milliseconds(200));
    Atom list = XInternAtom(x_display(), "_NET_CLIENT_LIST", False);
    unsigned long xid = xid_of(target);
    XChangeProperty(x_display(), DefaultRootWindow(x_display()), list, XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&xid), 1);
    XSync(x_display(), False);
    EXPECT_EQ(error_text(switch_to({std::nullopt, "unmanaged", ""})), kSourceWindowGone);
    XDeleteProperty(x_display(), DefaultRootWindow(x_display()), list);
    XSync(x_display(), False);
    // Without any client list nothing is found either.
    EXPECT_EQ(error_text(switch_to({std::nullopt, "unmanaged", ""})), kSourceWindowGone);
    gtk_widget_destroy(target);
}

GtkWidget* open_message_box() {
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
        if (GTK_IS_MESSAGE_DIALOG(item->data)) found = GTK_WIDGET(item->data);
    }
    g_list_free(toplevels);
    return found;
}

TEST_F(GtkDesktopTest, MessageBoxesAnswerWithoutBlockingTheLoop) {
    struct Case {
        MessageButtons buttons;
        int response;  // GTK_RESPONSE_NONE: the box is destroyed without an answer
        const char* answer;
    };
    const Case cases[] = {
        {MessageButtons::OkCancel, GTK_RESPONSE_OK, "Ok"},
        {MessageButtons::OkCancel, GTK_RESPONSE_CANCEL, "Cancel"},
        {MessageButtons::OkCancel, GTK_RESPONSE_DELETE_EVENT, "Cancel"},
        {MessageButtons::YesNo, GTK_RESPONSE_DELETE_EVENT, "No"},
        {MessageButtons::Ok, GTK_RESPONSE_NONE, "Ok"},
    };
    for (const Case& c : cases) {
        std::optional<Result<std::string>> answer;
        MessageBox box;
        box.message = "Delete 100% of <b>%s</b>?";  // shown as written, never as a format
        box.buttons = c.buttons;
        desktop->dialogs().ask(box, [&](Result<std::string> a) { answer = std::move(a); });
        GtkWidget* dialog = nullptr;
        ASSERT_TRUE(spin_until([&] { return (dialog = open_message_box()) != nullptr; },
                               std::chrono::seconds(5)));
        EXPECT_FALSE(answer.has_value());  // the loop runs on while the box is open
        if (c.response == GTK_RESPONSE_NONE) {
            gtk_widget_destroy(dialog);
        } else {
            gtk_dialog_response(GTK_DIALOG(dialog), c.response);
        }
        ASSERT_TRUE(spin_until([&] { return answer.has_value(); }, std::chrono::seconds(5)));
        EXPECT_EQ(*answer, std::string(c.answer));
        spin_until([] { return open_message_box() == nullptr; }, std::chrono::seconds(5));
    }
}

TEST_F(GtkDesktopTest, NotificationWithoutAServerReportsAndNeverBlocks) {
    std::atomic<bool> done{false};
    Status shown;
    auto before = std::chrono::steady_clock::now();
    desktop->notifications().show({"Due", "<b>写周报</b>"}, [&](Status s) {
        shown = s;
        done = true;
    });
    // Queued, not delivered: a show that waited for the session bus would take the bus's own
    // time-out (25 s). The bound is far from both, so a busy machine does not fail it.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    ASSERT_TRUE(spin_until([&] { return done.load(); }, std::chrono::seconds(40)));
    // The private session bus of the test run has no notification server.
    EXPECT_FALSE(shown);
}

TEST_F(GtkDesktopTest, LabelsAreUnique) {
    WindowDefinition definition;
    definition.label = "quick-capture";
    definition.visible = false;
    auto first = open(definition);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(desktop->create_window(definition).error(),
              "a window with label `quick-capture` already exists");
    ASSERT_TRUE(first->close());
    // A closed label can be used again.
    auto again = open(definition);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(again->close());
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(MainQueue, WorkersWaitForTheLoopAndLearnWhenItStopped) {
    auto queue = MainQueue::create();
    std::vector<int> order;
    std::atomic<bool> worker_done{false};
    Result<int> from_worker = fail("not run");
    std::thread worker([&] {
        from_worker = queue->call([&]() -> Result<int> {
            order.push_back(2);
            return 7;
        });
        worker_done = true;
    });
    queue->post([&] { order.push_back(1); });
    // The worker's call lands after the first post or before it; both run, in posting order.
    spin_until([&] { return worker_done.load(); }, std::chrono::seconds(5));
    worker.join();
    EXPECT_EQ(from_worker, 7);
    EXPECT_EQ(order.size(), 2u);
    // On the loop's own thread a call runs at once.
    EXPECT_EQ(queue->call([]() -> Result<int> { return 3; }), 3);

    // A call waiting when the loop stops, and one made after, both answer "shell stopped".
    Result<int> waiting = 0;
    std::thread late([&] { waiting = queue->call([]() -> Result<int> { return 1; }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue->stop();
    late.join();
    EXPECT_EQ(waiting.error(), "shell stopped");
    std::function<void()> task = [] {};
    EXPECT_FALSE(queue->post(task));
    EXPECT_TRUE(static_cast<bool>(task));  // left with the caller
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(GtkDesktopShutdown, WindowsAndRepliesOutlivingTheShellAreHarmless) {
    CommandRegistry commands;
    Reply kept;  // an answer still owed when the desktop goes
    std::mutex mutex;
    commands.add_async("check_report", [&](CommandCall, Reply reply) {
        std::lock_guard<std::mutex> guard(mutex);
        kept = reply;
    });
    auto created = GtkDesktop::create({&check_pages().table(), &commands, "orvane-test", {}});
    ASSERT_TRUE(created) << created.error();
    std::unique_ptr<GtkDesktop> desktop = std::move(*created);
    WindowDefinition definition;
    definition.label = "scratch";
    definition.url = "check.html";
    definition.visible = false;
    auto window = desktop->create_window(definition);
    ASSERT_TRUE(window);
    ASSERT_TRUE(spin_until(
        [&] {
            std::lock_guard<std::mutex> guard(mutex);
            return static_cast<bool>(kept);
        },
        std::chrono::seconds(20)));
    std::vector<WindowEventKind> seen;
    (*window)->set_event_handler([&](const WindowEvent& e) { seen.push_back(e.kind); });
    desktop.reset();
    EXPECT_TRUE(seen.empty());  // shutdown reports nothing
    EXPECT_EQ((*window)->show().error(), "shell stopped");
    std::thread late([&] { EXPECT_EQ((*window)->is_visible().error(), "shell stopped"); });
    late.join();
    // From a worker, after the desktop is gone: kept back, never handed to WebKit.
    std::thread replier([&] { kept(CommandValue(json("late"))); });
    replier.join();
}

TEST(GtkDesktopShutdown, OnceTheLoopHasEndedNoLaterTaskRunsAndNoWindowOpens) {
    CommandRegistry commands;
    auto created = GtkDesktop::create({&check_pages().table(), &commands, "orvane-test", {}});
    ASSERT_TRUE(created) << created.error();
    std::unique_ptr<GtkDesktop> desktop = std::move(*created);
    bool ran = false;
    desktop->post_delayed(std::chrono::milliseconds(100), [&] { ran = true; });
    desktop->post([&] { desktop->quit(3); });
    EXPECT_EQ(desktop->run(), 3);
    desktop->end();
    // The end turns the loop for the engine; whoever turns it later runs no task of the ended
    // application either.
    EXPECT_FALSE(spin_until([&] { return ran; }, std::chrono::milliseconds(400)));
    WindowDefinition definition;
    definition.label = "late";
    definition.url = "check.html";
    definition.visible = false;
    EXPECT_EQ(desktop->create_window(definition).error(), "the desktop has ended");
}

}  // namespace
}  // namespace orvane
