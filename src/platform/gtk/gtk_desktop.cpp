// The GTK desktop: X11 display, the main-loop task queue, the shared web context with the page
// scheme, the window registry and event fan-out.
#include "platform/gtk/gtk_desktop.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <utility>

#include "common/callback_guard.h"
#include "common/try.h"
#include "config/csp.h"
#include "platform/gtk/engine_processes.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_desktop_services.h"
#include "platform/gtk/gtk_services.h"
#include "platform/gtk/gtk_window.h"

namespace orvane {

namespace {

// How often a web process measures its own memory. The engine's 30 s means reading the whole of
// /proc/self/smaps twice a minute, 50 to 80 ms of a core each time with software GL's mappings:
// most of what a hidden or resting window costs. Our pages' memory moves by megabytes, not by
// the gigabyte that the engine's limits are about, so five minutes is soon enough to notice it.
constexpr double kMemoryPollSeconds = 300;

// One context for every window: pages share local storage, so a change made in one window reaches
// the others as a `storage` event, and with a data directory it survives a restart.
WebKitWebContext* new_web_context(const std::string& website_data_dir) {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryPollSeconds);
    GObjectPtr<WebKitWebsiteDataManager> data;
    if (!website_data_dir.empty()) {
        const std::string cache_dir = website_data_dir + "/cache";
        data.reset(webkit_website_data_manager_new("base-data-directory", website_data_dir.c_str(),
                                                   "base-cache-directory", cache_dir.c_str(),
                                                   nullptr));
    }
    // The context copies the settings.
    auto* context = WEBKIT_WEB_CONTEXT(
        data ? g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data.get(),
                            "memory-pressure-settings", memory, nullptr)
             : g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
    webkit_memory_pressure_settings_free(memory);
    return context;
}

}  // namespace

GtkDesktop::GtkDesktop(GtkDesktopOptions options)
    : m_options(std::move(options)), m_queue(MainQueue::create()) {}

Result<std::unique_ptr<GtkDesktop>> GtkDesktop::create(GtkDesktopOptions options) {
    if (options.commands == nullptr) return fail("shell needs the command registry");
    if (options.assets == nullptr) options.assets = &packed_asset_table();
    // The layer speaks X11 (input shapes, key grabs, window activation).
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the X display");

    std::unique_ptr<GtkDesktop> desktop(new GtkDesktop(std::move(options)));
    desktop->m_bridge = std::make_unique<Bridge>(*desktop, *desktop->m_options.commands);
    desktop->m_notifications =
        std::make_unique<GtkNotifications>(desktop->m_options.application_name);
    desktop->m_dialogs = std::make_unique<GtkMessageDialogs>(*desktop);
    desktop->m_clipboard = std::make_unique<GtkClipboardReader>(desktop->m_queue);
    desktop->m_file_dialogs = std::make_unique<GtkFileDialogs>(
        desktop->m_queue, [raw = desktop.get()](std::string_view label) -> GtkWindow* {
            auto window = raw->m_windows.find(label);
            if (!window || window->web_view() == nullptr) return nullptr;
            return GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(window->web_view())));
        });

    desktop->m_context = new_web_context(desktop->m_options.website_data_dir);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(desktop->m_context);
    const std::string scheme(kPageScheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    webkit_web_context_register_uri_scheme(desktop->m_context, scheme.c_str(),
                                           guarded<&GtkDesktop::serve_page_request>, desktop.get(),
                                           nullptr);
    if (desktop->m_options.automation) desktop->allow_automation();
    return desktop;
}

#ifdef ORVANE_AUTOMATION
// A WebDriver session drives the application's own windows: its browsing context is the main
// window's view, and every window made afterwards joins the session as one more (its web view is
// made controlled by automation, see GtkWebWindow::build). The session never opens a window of
// its own.
void GtkDesktop::allow_automation() {
    m_automation = true;
    webkit_web_context_set_automation_allowed(m_context, TRUE);
    auto on_started = +[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, "orvane");
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkDesktop::automation_web_view),
                         data);
    };
    g_signal_connect(m_context, "automation-started", G_CALLBACK(+on_started), this);
}

WebKitWebView* GtkDesktop::automation_web_view(WebKitAutomationSession*, void* self) {
    auto main = static_cast<GtkDesktop*>(self)->m_windows.find("main");
    return main ? main->web_view() : nullptr;
}
#else
// Builds without the automation mode never let a session in.
void GtkDesktop::allow_automation() {}
#endif

GtkDesktop::~GtkDesktop() {
    m_queue->stop();  // waiting callers learn "shell stopped"
    drop_delayed_tasks();
    end();
    m_notifications.reset();
}

int GtkDesktop::run() {
    bool ended = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ended = m_exit_code.has_value();
    }
    // Asked to end before it ran, the loop does not run at all; it has ended either way.
    if (!ended) gtk_main();
    m_queue->stop();
    drop_delayed_tasks();
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_exit_code.value_or(0);
}

void GtkDesktop::end() {
    if (m_context == nullptr) return;
    // The engine's processes end once their pages and the context are gone, while this process
    // still turns the loop: left to notice the end of this process instead, a page process that
    // a busy machine holds up past the engine's grace period aborts with an error, and one that
    // is stopped outlives the application.
    auto processes = engine_processes();
    for (const auto& window : m_windows.remove_all()) window->teardown();
    g_object_unref(m_context);
    m_context = nullptr;
    wait_for_engine_processes(std::move(processes), kEngineEndBound);
}

void GtkDesktop::drop_delayed_tasks() {
    // Like the tasks still queued, the timers of a loop that has ended never run: the end turns
    // the loop for the engine only.
    for (unsigned source : std::exchange(m_delayed, {})) g_source_remove(source);
}

void GtkDesktop::quit(int exit_code) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_exit_code) return;
        m_exit_code = exit_code;
    }
    post([] {
        if (gtk_main_level() > 0) gtk_main_quit();
    });
}

bool GtkDesktop::on_main_thread() const { return m_queue->on_owner_thread(); }

void GtkDesktop::post(std::function<void()> task) {
    m_queue->post(task);  // after the loop has ended the task is dropped
}

struct GtkDesktop::DelayedTask {
    GtkDesktop* desktop;
    std::function<void()> task;
    unsigned source = 0;
};

void GtkDesktop::post_delayed(std::chrono::milliseconds delay, std::function<void()> task) {
    // The timer is made on the main loop, whose context owns it; it runs the task once.
    m_queue->post([this, delay, task = std::move(task)]() mutable {
        auto* held = new DelayedTask{this, std::move(task)};
        held->source = g_timeout_add_full(
            G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
            +[](gpointer data) -> gboolean {
                auto* delayed = static_cast<DelayedTask*>(data);
                delayed->desktop->m_delayed.erase(delayed->source);
                guard_callback([delayed] { delayed->task(); });
                return G_SOURCE_REMOVE;
            },
            held, +[](gpointer data) { delete static_cast<DelayedTask*>(data); });
        m_delayed.insert(held->source);
    });
}

void GtkDesktop::serve_page_request(WebKitURISchemeRequest* request, void* data) {
    auto* self = static_cast<GtkDesktop*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::optional<ServedAsset> served;
    if (uri != nullptr && is_page_url(uri)) {
        served = serve_asset(*self->m_options.assets, path != nullptr ? path : "");
    }
    if (!served) {
        GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no page at %s",
                                    uri != nullptr ? uri : "(none)"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    const gsize size = served->bytes.size();
    g_autoptr(GBytes) bytes = g_bytes_new(served->bytes.data(), size);
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    std::string mime = served->content_type.substr(0, served->content_type.find(';'));
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
    if (served->key.ends_with(".html")) {
        std::string policy = content_security_policy_header(
            page_script_hashes(*self->m_options.assets, served->key));
        soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

Result<std::shared_ptr<Window>> GtkDesktop::create_window(const WindowDefinition& definition) {
    return on_main([this, definition]() -> Result<std::shared_ptr<Window>> {
        // Work that runs on while the end waits for the engine opens nothing new.
        if (m_context == nullptr) return fail("the desktop has ended");
        ORVANE_TRY_STATUS(m_windows.check_free(definition.label));
        ORVANE_TRY(built, GtkWebWindow::build(*this, definition));
        ORVANE_TRY_STATUS(m_windows.add(built));
        return std::shared_ptr<Window>(built);
    });
}

std::shared_ptr<Window> GtkDesktop::window(std::string_view label) { return m_windows.find(label); }

std::vector<std::string> GtkDesktop::window_labels() { return m_windows.labels(); }

void GtkDesktop::forget_window(const std::string& label) { m_windows.remove(label); }

void GtkDesktop::emit(std::string_view event, const nlohmann::json& payload) {
    emit_text(event, compact_json(payload));
}

void GtkDesktop::emit_text(std::string_view event, std::string payload_json) {
    // Queued, never run inline: the sender may hold locks, and events keep their order.
    post([this, name = std::string(event), payload = std::move(payload_json)] {
        for (const auto& window : m_windows.all()) window->deliver_event(name, payload);
    });
}

Notifications& GtkDesktop::notifications() { return *m_notifications; }
MessageDialogs& GtkDesktop::dialogs() { return *m_dialogs; }
FileDialogs& GtkDesktop::file_dialogs() { return *m_file_dialogs; }
Clipboard& GtkDesktop::clipboard() { return *m_clipboard; }

}  // namespace orvane
