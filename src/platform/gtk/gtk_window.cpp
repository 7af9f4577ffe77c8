// GTK windows with their web views: flags, geometry, click-through, dragging, the per-view
// script-message handler of the bridge, navigation limits and event delivery.
#include "platform/gtk/gtk_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "common/callback_guard.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/gtk_desktop.h"
#include "platform/gtk/main_queue.h"

namespace orvane {
namespace {

// How long a move that the window system has not confirmed counts as the window's place.
constexpr std::int64_t kUnconfirmedMoveUs = 1'000'000;

constexpr const char* kClosed = "window closed";

// Script run in every page before its own scripts: marks the page as hosted and names its
// window. User scripts are not subject to the page's content security policy.
std::string shell_marker_script(const std::string& label) {
    return "window.__ORVANE__ = { label: " + compact_json(json(label)) + " };";
}

// GVariant and JavaScriptCore take UTF-8 only: anything else is mended, never passed on.
std::string valid_utf8(std::string text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    GCharPtr mended(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    return mended.get();
}

Monitor monitor_of(GdkMonitor* monitor) {
    Monitor out;
    double scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry, work_area;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    const char* model = gdk_monitor_get_model(monitor);
    out.name = model != nullptr ? model : "";
    out.bounds = {geometry.x * scale, geometry.y * scale, geometry.width * scale,
                  geometry.height * scale};
    out.work_area = {work_area.x * scale, work_area.y * scale, work_area.width * scale,
                     work_area.height * scale};
    if (work_area.width <= 0 || work_area.height <= 0) out.work_area = out.bounds;
    out.scale_factor = scale;
    return out;
}

// The reply of one bridge call, held until the command answers (maybe on a worker).
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer user_data) {
    auto* self = static_cast<GtkWebWindow*>(user_data);
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    auto answer = [pending](std::string wire) {
        wire = valid_utf8(std::move(wire));
        GObjectPtr<JSCValue> value(jsc_value_new_string(pending->context, wire.c_str()));
        webkit_script_message_reply_return_value(pending->reply, value.get());
    };
    if (!jsc_value_is_string(message)) {
        answer(encode_bridge_reply(fail("invalid bridge message")));
        return TRUE;
    }
    GCharPtr text(jsc_value_to_string(message));
    self->receive_call(text.get(), answer);
    return TRUE;
}

// Pages may navigate only within the packed pages; new windows are never opened by a page.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri == nullptr || !is_page_url(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

gboolean on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                   gpointer) {
    // The page holds no data of its own: load it again rather than leave a dead window.
    std::fprintf(stderr, "Web process ended (%s); reloading the page\n",
                 reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash");
    webkit_web_view_reload(view);
    return TRUE;
}

// The web engine's use of the GPU: the engine's own default. Painted without GL (the "never"
// policy) the windows would hold about 130 MB less on a machine without a GPU render node, but the
// engine then lays every partial repaint of a transparent window over the old pixels of its own
// copy of the page: the repainted rectangles grow more opaque than the rest, which leaves seams in
// the panel's glass and shadows around the capsule, and clearing the window's damaged region
// before the engine draws does not mend that copy. ORVANE_WEB_ACCELERATION ("always", "never",
// "on-demand") overrides it, so the memory benchmark can compare the policies on one build.
std::optional<WebKitHardwareAccelerationPolicy> acceleration_policy() {
    const char* chosen = std::getenv("ORVANE_WEB_ACCELERATION");
    const std::string_view value = chosen != nullptr ? chosen : "";
    if (value == "always") return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    if (value == "never") return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    if (value == "on-demand") return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
    return std::nullopt;
}

// With ORVANE_REPORT_FIRST_PAINT set, each window writes one line to standard error once its
// first page has loaded: the page's first contentful paint and its first drawn frame, both in
// Unix milliseconds, for the start-up benchmark to set against the moment it started us.
constexpr const char* kFirstPaintProbe = R"js(
const frame = new Promise((resolve) =>
  requestAnimationFrame(() => requestAnimationFrame(() => resolve(Date.now()))));
const contentful = new Promise((resolve) => {
  const find = (entries) => entries.find((entry) => entry.name === "first-contentful-paint");
  const seen = find(performance.getEntriesByType("paint"));
  if (seen) return resolve(performance.timeOrigin + seen.startTime);
  try {
    new PerformanceObserver((list, observer) => {
      const entry = find(list.getEntries());
      if (!entry) return;
      observer.disconnect();
      resolve(performance.timeOrigin + entry.startTime);
    }).observe({ type: "paint", buffered: true });
  } catch {
    resolve(null);
  }
  setTimeout(() => resolve(null), 10000);
});
const [drawn, painted] = await Promise.all([frame, contentful]);
return `${painted === null ? "none" : Math.round(painted)} ${drawn}`;
)js";

void on_first_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    // Copied first: leaving the signal frees the label the handler was given.
    gchar* label = g_strdup(static_cast<const char*>(data));
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(&on_first_load_changed),
                                         data);
    webkit_web_view_call_async_javascript_function(
        view, kFirstPaintProbe, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer label) {
            GError* raw_error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &raw_error);
            GErrorPtr error(raw_error);
            if (value != nullptr) {
                GCharPtr text(jsc_value_to_string(value));
                std::fprintf(stderr, "first paint %s: %s\n", static_cast<char*>(label), text.get());
                g_object_unref(value);
            } else {
                std::fprintf(stderr, "first paint %s: unknown (%s)\n", static_cast<char*>(label),
                             error ? error->message : "no answer");
            }
            g_free(label);
        },
        label);
}

}  // namespace

GtkWebWindow::GtkWebWindow(GtkDesktop& desktop, std::string label)
    : m_desktop(desktop), m_queue(desktop.queue()), m_label(std::move(label)) {}

GtkWebWindow::~GtkWebWindow() { teardown(); }

void GtkWebWindow::teardown() {
    if (m_window == nullptr) return;
    GtkWidget* window = m_window;
    disconnect();
    gtk_widget_destroy(window);
}

void GtkWebWindow::disconnect() {
    if (m_view_hold_timer != 0) g_source_remove(m_view_hold_timer);
    m_view_hold_timer = 0;
    if (m_view != nullptr) g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_content, this);
    m_window = nullptr;
    m_view = nullptr;
    m_content = nullptr;
}

Result<std::shared_ptr<GtkWebWindow>> GtkWebWindow::build(GtkDesktop& desktop,
                                                          const WindowDefinition& d) {
    std::shared_ptr<GtkWebWindow> self(new GtkWebWindow(desktop, d.label));

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (window == nullptr) return fail("gtk_window_new failed");
    self->m_window = window;
    GtkWindow* gw = GTK_WINDOW(window);
    gtk_window_set_title(gw, d.title.c_str());
    gtk_window_set_decorated(gw, d.decorations);
    // Positions are those of the frame's top-left corner.
    gtk_window_set_gravity(gw, GDK_GRAVITY_NORTH_WEST);
    // GTK sizes a window that is not resizable from its request; the size hints hold it instead
    // (see apply_size_hints), so GTK itself always sees a resizable window.
    gtk_window_set_resizable(gw, TRUE);
    self->m_resizable = d.resizable;
    self->m_fixed_size = d.size;
    gtk_window_set_deletable(gw, d.closable);
    gtk_window_set_keep_above(gw, d.always_on_top);
    self->m_always_on_top = d.always_on_top;
    gtk_window_set_skip_taskbar_hint(gw, d.skip_taskbar);
    gtk_window_set_skip_pager_hint(gw, d.skip_taskbar);
    // Shown without activation unless it may take the focus and asks for it.
    gtk_window_set_accept_focus(gw, d.focusable);
    gtk_window_set_focus_on_map(gw, d.focus && d.focusable);
    gtk_window_set_default_size(gw, static_cast<int>(d.size.width),
                                static_cast<int>(d.size.height));
    self->m_min_size = d.min_size;
    self->m_max_size = d.max_size;
    self->apply_size_hints();
    if (d.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(window);
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
            gtk_widget_set_visual(window, visual);
        gtk_widget_set_app_paintable(window, TRUE);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* marker = webkit_user_script_new(
        shell_marker_script(d.label).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, marker);
    webkit_user_script_unref(marker);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, std::string(kBridgeHandlerName).c_str(), nullptr);
    std::string signal = "script-message-with-reply-received::" + std::string(kBridgeHandlerName);
    // The manager lives exactly as long as its view, which the window owns.
    g_signal_connect(content, signal.c_str(), G_CALLBACK(guarded<on_script_message>), self.get());
    self->m_content = content;

    GtkWidget* view = GTK_WIDGET(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", desktop.web_context(), "user-content-manager", content,
        "is-controlled-by-automation", desktop.controlled_by_automation() ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    self->m_view = WEBKIT_WEB_VIEW(view);
    WebKitSettings* settings = webkit_web_view_get_settings(self->m_view);
    webkit_settings_set_enable_developer_extras(settings, d.devtools);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    const char* console = std::getenv("ORVANE_WEB_CONSOLE");
    webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                                console != nullptr && *console);
    if (auto policy = acceleration_policy())
        webkit_settings_set_hardware_acceleration_policy(settings, *policy);
    if (d.transparent) {
        GdkRGBA clear = {0, 0, 0, 0};
        webkit_web_view_set_background_color(self->m_view, &clear);
    }
    g_signal_connect(view, "decide-policy", G_CALLBACK(guarded<on_decide_policy>), nullptr);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(guarded<on_web_process_terminated>),
                     nullptr);
    if (const char* report = std::getenv("ORVANE_REPORT_FIRST_PAINT"); report && *report) {
        // The handler holds its own copy of the label, freed when it is disconnected.
        g_signal_connect_data(
            view, "load-changed", G_CALLBACK(guarded<on_first_load_changed>),
            g_strdup(d.label.c_str()), +[](gpointer label, GClosure*) { g_free(label); },
            GConnectFlags(0));
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show(view);

    self->connect_signals();
    // Realized now so that positions, the input shape and monitors work before the first show.
    gtk_widget_realize(window);
    if (d.position) {
        gtk_window_move(gw, static_cast<int>(d.position->x), static_cast<int>(d.position->y));
    } else if (d.center) {
        gtk_window_set_position(gw, GTK_WIN_POS_CENTER);
    }
    webkit_web_view_load_uri(self->m_view, page_url(d.url).c_str());
    if (d.visible) gtk_widget_show(window);
    return self;
}

void GtkWebWindow::connect_signals() {
    auto on_configure = +[](GtkWidget*, GdkEventConfigure* event, gpointer data) -> gboolean {
        return guard_callback<gboolean>(FALSE, [&]() -> gboolean {
            auto* self = static_cast<GtkWebWindow*>(data);
            double s = self->scale();
            PhysicalPosition position{event->x * s, event->y * s};
            PhysicalSize size{event->width * s, event->height * s};
            // Where the window manager put a shown window (a hidden one reports its parent's
            // corner while it is taken back from the window manager).
            if (gtk_widget_get_mapped(self->m_window)) {
                const GdkRectangle f = self->frame_on_screen();
                const auto place = std::make_pair(f.x, f.y);
                if (self->m_moving_to == place) self->m_moving_to.reset();  // the move has arrived
                self->m_place = place;
            }
            if (position != self->m_last_position) {
                self->m_last_position = position;
                self->fire({WindowEventKind::Moved, position, size});
            }
            if (size != self->m_last_size) {
                self->m_last_size = size;
                self->fire({WindowEventKind::Resized, position, size});
            }
            // The size a waiting move was held for has arrived.
            if (self->m_pending_move && !self->fixed_size_pending(event->width, event->height)) {
                self->flush_pending_move();
            }
            return FALSE;
        });
    };
    auto on_delete = +[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        return guard_callback<gboolean>(FALSE, [&]() -> gboolean {
            static_cast<GtkWebWindow*>(data)->fire({WindowEventKind::CloseRequested, {}, {}});
            return FALSE;  // never refused
        });
    };
    auto on_focus_in = +[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        return guard_callback<gboolean>(FALSE, [&]() -> gboolean {
            auto* self = static_cast<GtkWebWindow*>(data);
            self->m_focused = true;
            self->fire({WindowEventKind::Focused, {}, {}});
            return FALSE;
        });
    };
    auto on_focus_out = +[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        return guard_callback<gboolean>(FALSE, [&]() -> gboolean {
            auto* self = static_cast<GtkWebWindow*>(data);
            self->m_focused = false;
            self->fire({WindowEventKind::Unfocused, {}, {}});
            return FALSE;
        });
    };
    auto on_realize = +[](GtkWidget*, gpointer data) {
        guard_callback([data] { static_cast<GtkWebWindow*>(data)->apply_input_shape(); });
    };
    auto on_destroy = +[](GtkWidget*, gpointer data) {
        guard_callback([data] { static_cast<GtkWebWindow*>(data)->on_destroyed(); });
    };
    // A held view still runs its own drawing, into a group that is dropped: the web engine
    // counts a frame as shown once the widget has drawn it, and a frame never drawn would stop
    // the page's next ones, the very frames the hold waits for.
    auto on_view_draw = +[](GtkWidget* view, cairo_t* cr, gpointer data) -> gboolean {
        return guard_callback<gboolean>(FALSE, [&]() -> gboolean {
            if (!static_cast<GtkWebWindow*>(data)->m_view_held) return FALSE;
            cairo_push_group(cr);
            GTK_WIDGET_GET_CLASS(view)->draw(view, cr);
            cairo_pattern_destroy(cairo_pop_group(cr));
            return TRUE;
        });
    };
    g_signal_connect(m_view, "draw", G_CALLBACK(on_view_draw), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "focus-in-event", G_CALLBACK(on_focus_in), this);
    g_signal_connect(m_window, "focus-out-event", G_CALLBACK(on_focus_out), this);
    g_signal_connect(m_window, "realize", G_CALLBACK(on_realize), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
}

void GtkWebWindow::on_destroyed() {
    if (m_window == nullptr) return;
    disconnect();
    // Keep this object alive until the handler and the desktop are done with it.
    std::shared_ptr<GtkWebWindow> keep = shared_from_this();
    fire({WindowEventKind::Destroyed, {}, {}});
    m_desktop.forget_window(m_label);
}

void GtkWebWindow::fire(const WindowEvent& event) {
    std::function<void(const WindowEvent&)> handler;
    {
        std::lock_guard<std::mutex> guard(m_handler_mutex);
        handler = m_handler;
    }
    if (handler) handler(event);
}

void GtkWebWindow::set_event_handler(std::function<void(const WindowEvent&)> handler) {
    std::lock_guard<std::mutex> guard(m_handler_mutex);
    m_handler = std::move(handler);
}

void GtkWebWindow::receive_call(const char* message, std::function<void(std::string)> answer) {
    auto call = parse_bridge_message(m_label, message);
    if (!call) {
        answer(encode_bridge_reply(fail(call.error())));
        return;
    }
    // Calls count as local only while the view shows one of our own pages.
    const char* uri = m_view != nullptr ? webkit_web_view_get_uri(m_view) : nullptr;
    PageOrigin origin = uri != nullptr && is_page_url(uri) ? PageOrigin::Local : PageOrigin::Remote;
    // The answer may come from any thread; the web view takes it on the main thread. One that
    // comes after the desktop has stopped is dropped without touching WebKit off the main thread.
    std::weak_ptr<MainQueue> queue = m_queue;
    Reply reply([queue, answer = std::move(answer)](CommandResult result) {
        std::function<void()> task = [answer, wire = encode_bridge_reply(result)] { answer(wire); };
        auto live = queue.lock();
        if (live && live->on_owner_thread()) {
            task();
        } else if (!live || !live->post(task)) {
            new std::function<void()>(std::move(task));  // deliberately kept: see above
        }
    });
    m_desktop.bridge().handle(std::move(*call), origin, std::move(reply));
}

void GtkWebWindow::deliver_event(const std::string& name, const std::string& payload_json) {
    if (m_view == nullptr) return;
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "name", g_variant_new_string(valid_utf8(name).c_str()));
    g_variant_builder_add(&builder, "{sv}", "payload",
                          g_variant_new_string(valid_utf8(payload_json).c_str()));
    // The payload travels as an argument, never as script text; a page that does not listen
    // (yet) simply has no dispatch function, and a failed call is dropped.
    static constexpr const char* kDispatch =
        "const host = window.__ORVANE__; if (host && typeof host.dispatch === 'function') "
        "host.dispatch(name, payload);";
    webkit_web_view_call_async_javascript_function(m_view, kDispatch, -1,
                                                   g_variant_builder_end(&builder), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
}

template <typename F>
auto GtkWebWindow::with_window(F&& work) -> decltype(work()) {
    using R = decltype(work());
    std::shared_ptr<GtkWebWindow> self = shared_from_this();
    std::shared_ptr<MainQueue> queue = m_queue.lock();
    if (queue == nullptr) return R(fail("shell stopped"));
    return queue->call([self, work = std::forward<F>(work)]() mutable -> R {
        if (self->m_window == nullptr) return R(fail(kClosed));
        return work();
    });
}

int GtkWebWindow::scale() const {
    return m_window != nullptr ? gtk_widget_get_scale_factor(m_window) : 1;
}

void GtkWebWindow::apply_size_hints() {
    GdkGeometry geometry{};
    int mask = 0;
    if (!m_resizable) {
        // Not resizable: the minimum and the maximum are the size last set.
        geometry.min_width = geometry.max_width = static_cast<int>(m_fixed_size.width + 0.5);
        geometry.min_height = geometry.max_height = static_cast<int>(m_fixed_size.height + 0.5);
        mask = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
    } else if (m_min_size) {
        geometry.min_width = static_cast<int>(m_min_size->width);
        geometry.min_height = static_cast<int>(m_min_size->height);
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (m_resizable && m_max_size) {
        geometry.max_width = static_cast<int>(m_max_size->width);
        geometry.max_height = static_cast<int>(m_max_size->height);
        mask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &geometry,
                                  static_cast<GdkWindowHints>(mask));
}

void GtkWebWindow::apply_input_shape() {
    GdkWindow* gdk_window = gtk_widget_get_window(m_window);
    if (gdk_window == nullptr) return;
    if (m_ignore_cursor_events) {
        // An empty input shape: every click goes to whatever lies below the window.
        cairo_region_t* empty = cairo_region_create();
        gdk_window_input_shape_combine_region(gdk_window, empty, 0, 0);
        cairo_region_destroy(empty);
    } else {
        gdk_window_input_shape_combine_region(gdk_window, nullptr, 0, 0);
    }
}

Status GtkWebWindow::show() {
    return with_window([this]() -> Status {
        if (!m_place || gtk_widget_get_window(m_window) == nullptr ||
            gtk_widget_get_mapped(m_window)) {
            gtk_widget_show(m_window);
            return {};
        }
        // A window mapped again is placed anew by the window manager unless it asks for its
        // place: GTK drops the position from the size hints once those change while the window
        // is shown (openbox then centres it), and it skips a move to the place it last asked for
        // even when the user has dragged the window away since. So the place is asked for before
        // the window is mapped, and the mapped window is sent there once more.
        const auto [x, y] = *m_place;
        gtk_window_move(GTK_WINDOW(m_window), x, y);
        gtk_widget_show(m_window);
        m_moving_to = m_place;
        m_moving_since = g_get_monotonic_time();
        gtk_window_move(GTK_WINDOW(m_window), x, y);
        return {};
    });
}

Status GtkWebWindow::hide() {
    return with_window([this]() -> Status {
        gtk_widget_hide(m_window);
        return {};
    });
}

Status GtkWebWindow::set_focus() {
    return with_window([this]() -> Status {
        gtk_window_present(GTK_WINDOW(m_window));
        return {};
    });
}

Status GtkWebWindow::close() {
    return with_window([this]() -> Status {
        gtk_widget_destroy(m_window);  // `destroy` reports the end and drops the window
        return {};
    });
}

Result<bool> GtkWebWindow::is_visible() {
    return with_window([this]() -> Result<bool> { return gtk_widget_get_visible(m_window) != 0; });
}

Result<bool> GtkWebWindow::is_focused() {
    return with_window([this]() -> Result<bool> {
        return gtk_window_is_active(GTK_WINDOW(m_window)) != 0 || m_focused;
    });
}

Status GtkWebWindow::set_title(const std::string& title) {
    return with_window([this, title]() -> Status {
        gtk_window_set_title(GTK_WINDOW(m_window), title.c_str());
        return {};
    });
}

Result<std::string> GtkWebWindow::title() {
    return with_window([this]() -> Result<std::string> {
        const char* title = gtk_window_get_title(GTK_WINDOW(m_window));
        return std::string(title != nullptr ? title : "");
    });
}

Status GtkWebWindow::set_size(LogicalSize size) {
    return with_window([this, size]() -> Status {
        if (!(size.width >= 1 && size.height >= 1)) return fail("invalid window size");
        int width = static_cast<int>(size.width + 0.5);
        int height = static_cast<int>(size.height + 0.5);
        if (!m_resizable) {
            m_fixed_size = size;
            apply_size_hints();
        }
        gtk_window_resize(GTK_WINDOW(m_window), width, height);
        return {};
    });
}

Status GtkWebWindow::set_min_size(std::optional<LogicalSize> size) {
    return with_window([this, size]() -> Status {
        m_min_size = size;
        apply_size_hints();
        return {};
    });
}

Status GtkWebWindow::set_max_size(std::optional<LogicalSize> size) {
    return with_window([this, size]() -> Status {
        m_max_size = size;
        apply_size_hints();
        return {};
    });
}

namespace {

// How long a move waits for a size change that the window manager never confirms.
constexpr guint kPendingMoveMs = 200;

}  // namespace

bool GtkWebWindow::fixed_size_pending(int width, int height) const {
    if (m_resizable) return false;
    return width != static_cast<int>(m_fixed_size.width + 0.5) ||
           height != static_cast<int>(m_fixed_size.height + 0.5);
}

Status GtkWebWindow::set_position(LogicalPosition position) {
    return with_window([this, position]() -> Status {
        const int x = static_cast<int>(std::lround(position.x));
        const int y = static_cast<int>(std::lround(position.y));
        m_place = std::make_pair(x, y);
        if (gtk_widget_get_mapped(m_window)) {
            m_moving_to = std::make_pair(x, y);
            m_moving_since = g_get_monotonic_time();
        }
        GdkWindow* gdk_window = gtk_widget_get_window(m_window);
        // GTK sends the move of a shown window at once but a resize at its next layout. A move
        // that reached the window manager before the new size was judged with the old one: a
        // capsule shrinking into its tab at the right edge was kept partly on screen, away from
        // the edge. So while a fixed size is still on its way, the move waits for it.
        if (gdk_window != nullptr && gtk_widget_get_mapped(m_window) &&
            fixed_size_pending(gdk_window_get_width(gdk_window),
                               gdk_window_get_height(gdk_window))) {
            const bool waiting = m_pending_move.has_value();
            m_pending_move = std::make_pair(x, y);
            if (!waiting) {
                using Weak = std::weak_ptr<GtkWebWindow>;
                g_timeout_add_full(
                    G_PRIORITY_DEFAULT, kPendingMoveMs,
                    +[](gpointer data) -> gboolean {
                        guard_callback([data] {
                            if (auto self = static_cast<Weak*>(data)->lock())
                                self->flush_pending_move();
                        });
                        return G_SOURCE_REMOVE;
                    },
                    new Weak(weak_from_this()),
                    +[](gpointer data) { delete static_cast<Weak*>(data); });
            }
            return {};
        }
        m_pending_move.reset();
        gtk_window_move(GTK_WINDOW(m_window), x, y);
        return {};
    });
}

void GtkWebWindow::flush_pending_move() {
    if (!m_pending_move || m_window == nullptr) return;
    const auto [x, y] = *m_pending_move;
    m_pending_move.reset();
    gtk_window_move(GTK_WINDOW(m_window), x, y);
}

// The outer rectangle in logical pixels: the frame on screen, or where and how large the window
// will be when it is shown.
GdkRectangle GtkWebWindow::frame() const {
    GdkRectangle frame = frame_on_screen();
    if (m_moving_to && gtk_widget_get_mapped(m_window) &&
        g_get_monotonic_time() - m_moving_since < kUnconfirmedMoveUs) {
        std::tie(frame.x, frame.y) = *m_moving_to;
    }
    return frame;
}

GdkRectangle GtkWebWindow::frame_on_screen() const {
    GdkRectangle frame{0, 0, 0, 0};
    GdkWindow* gdk_window = gtk_widget_get_window(m_window);
    if (gdk_window != nullptr && gtk_widget_get_mapped(m_window)) {
        gdk_window_get_frame_extents(gdk_window, &frame);
    } else {
        // GTK answers a hidden window's place from the last move it asked for, which is not
        // where the user dragged the window since: the place it shows again at is.
        if (m_place) {
            std::tie(frame.x, frame.y) = *m_place;
        } else {
            gtk_window_get_position(GTK_WINDOW(m_window), &frame.x, &frame.y);
        }
        gtk_window_get_size(GTK_WINDOW(m_window), &frame.width, &frame.height);
    }
    return frame;
}

Result<PhysicalPosition> GtkWebWindow::outer_position() {
    return with_window([this]() -> Result<PhysicalPosition> {
        double s = scale();
        GdkRectangle f = frame();
        return PhysicalPosition{f.x * s, f.y * s};
    });
}

Result<PhysicalPosition> GtkWebWindow::inner_position() {
    return with_window([this]() -> Result<PhysicalPosition> {
        double s = scale();
        GdkWindow* gdk_window = gtk_widget_get_window(m_window);
        if (gdk_window == nullptr || !gtk_widget_get_mapped(m_window)) {
            GdkRectangle f = frame();
            return PhysicalPosition{f.x * s, f.y * s};
        }
        int x = 0, y = 0;
        gdk_window_get_origin(gdk_window, &x, &y);
        return PhysicalPosition{x * s, y * s};
    });
}

Result<PhysicalSize> GtkWebWindow::outer_size() {
    return with_window([this]() -> Result<PhysicalSize> {
        double s = scale();
        GdkRectangle f = frame();
        return PhysicalSize{f.width * s, f.height * s};
    });
}

Result<PhysicalSize> GtkWebWindow::inner_size() {
    return with_window([this]() -> Result<PhysicalSize> {
        double s = scale();
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(m_window), &width, &height);
        return PhysicalSize{width * s, height * s};
    });
}

Result<double> GtkWebWindow::scale_factor() {
    return with_window([this]() -> Result<double> { return static_cast<double>(scale()); });
}

Result<std::optional<Monitor>> GtkWebWindow::current_monitor() {
    return with_window([this]() -> Result<std::optional<Monitor>> {
        GdkDisplay* display = gtk_widget_get_display(m_window);
        GdkWindow* gdk_window = gtk_widget_get_window(m_window);
        GdkMonitor* monitor = gdk_window != nullptr
                                  ? gdk_display_get_monitor_at_window(display, gdk_window)
                                  : nullptr;
        if (monitor == nullptr) return std::optional<Monitor>();
        return std::optional<Monitor>(monitor_of(monitor));
    });
}

Result<std::optional<Monitor>> GtkWebWindow::primary_monitor() {
    return with_window([this]() -> Result<std::optional<Monitor>> {
        GdkDisplay* display = gtk_widget_get_display(m_window);
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
            monitor = gdk_display_get_monitor(display, 0);
        }
        if (monitor == nullptr) return std::optional<Monitor>();
        return std::optional<Monitor>(monitor_of(monitor));
    });
}

Status GtkWebWindow::set_resizable(bool resizable) {
    return with_window([this, resizable]() -> Status {
        if (!resizable && m_resizable) {
            // Keep the current size when the window stops being resizable.
            int width = 0, height = 0;
            gtk_window_get_size(GTK_WINDOW(m_window), &width, &height);
            m_fixed_size = LogicalSize{static_cast<double>(width), static_cast<double>(height)};
        }
        m_resizable = resizable;
        apply_size_hints();
        return {};
    });
}

Result<bool> GtkWebWindow::is_resizable() {
    return with_window([this]() -> Result<bool> { return m_resizable; });
}

Status GtkWebWindow::set_always_on_top(bool on_top) {
    return with_window([this, on_top]() -> Status {
        gtk_window_set_keep_above(GTK_WINDOW(m_window), on_top);
        m_always_on_top = on_top;
        return {};
    });
}

Result<bool> GtkWebWindow::is_always_on_top() {
    return with_window([this]() -> Result<bool> { return m_always_on_top; });
}

Result<bool> GtkWebWindow::is_decorated() {
    return with_window(
        [this]() -> Result<bool> { return gtk_window_get_decorated(GTK_WINDOW(m_window)) != 0; });
}

Status GtkWebWindow::set_skip_taskbar(bool skip) {
    return with_window([this, skip]() -> Status {
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m_window), skip);
        gtk_window_set_skip_pager_hint(GTK_WINDOW(m_window), skip);
        return {};
    });
}

Status GtkWebWindow::set_focusable(bool focusable) {
    return with_window([this, focusable]() -> Status {
        gtk_window_set_accept_focus(GTK_WINDOW(m_window), focusable);
        gtk_window_set_focus_on_map(GTK_WINDOW(m_window), focusable);
        return {};
    });
}

Status GtkWebWindow::set_ignore_cursor_events(bool ignore) {
    return with_window([this, ignore]() -> Status {
        m_ignore_cursor_events = ignore;
        apply_input_shape();
        return {};
    });
}

Status GtkWebWindow::hold_view(std::chrono::milliseconds at_most) {
    return with_window([this, at_most]() -> Status {
        m_view_held = true;
        if (m_view_hold_timer != 0) g_source_remove(m_view_hold_timer);
        auto ends = +[](gpointer data) -> gboolean {
            return guard_callback<gboolean>(G_SOURCE_REMOVE, [&]() -> gboolean {
                auto* self = static_cast<GtkWebWindow*>(data);
                self->m_view_hold_timer = 0;
                self->end_view_hold();
                return G_SOURCE_REMOVE;
            });
        };
        const auto ms = static_cast<guint>(std::max<std::int64_t>(at_most.count(), 0));
        m_view_hold_timer = g_timeout_add(ms, ends, this);
        gtk_widget_queue_draw(GTK_WIDGET(m_view));
        return {};
    });
}

Status GtkWebWindow::release_view() {
    return with_window([this]() -> Status {
        if (m_view_hold_timer != 0) g_source_remove(m_view_hold_timer);
        m_view_hold_timer = 0;
        end_view_hold();
        return {};
    });
}

void GtkWebWindow::end_view_hold() {
    if (!m_view_held || m_view == nullptr) return;
    m_view_held = false;
    gtk_widget_queue_draw(GTK_WIDGET(m_view));
}

namespace {

// A move drag in progress: GTK reports no end, so the pointer's button state is polled.
struct DragWatch {
    GdkDevice* pointer;  // referenced
    GdkWindow* root;
    std::function<void(Status)> ended;
    ~DragWatch() { g_object_unref(pointer); }
};

constexpr guint kDragPollMs = 30;

gboolean poll_drag(gpointer data) {
    auto* watch = static_cast<DragWatch*>(data);
    GdkModifierType mask{};
    gdk_window_get_device_position(watch->root, watch->pointer, nullptr, nullptr, &mask);
    if ((mask & GDK_BUTTON1_MASK) != 0) return G_SOURCE_CONTINUE;
    auto ended = std::move(watch->ended);
    delete watch;
    ended({});
    return G_SOURCE_REMOVE;
}

}  // namespace

void GtkWebWindow::start_dragging(std::function<void(Status)> ended) {
    Status started = with_window([this, ended]() -> Status {
        GdkDisplay* display = gtk_widget_get_display(m_window);
        GdkSeat* seat = gdk_display_get_default_seat(display);
        GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
        if (pointer == nullptr) return fail("no pointer to drag with");
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        gtk_window_begin_move_drag(GTK_WINDOW(m_window), 1, x, y, gtk_get_current_event_time());
        GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(m_window));
        auto* watch = new DragWatch{GDK_DEVICE(g_object_ref(pointer)), root, ended};
        g_timeout_add(kDragPollMs, guarded<poll_drag>, watch);
        return {};
    });
    if (!started) ended(started);
}

}  // namespace orvane
