// A still page in a web view, measured beside the application by the memory benchmark: the same
// kind of window (transparent, undecorated, kept above, 460 x 680, at the screen's left, where
// the benchmark gives it the focus) under the same web-engine acceleration policy
// (ORVANE_WEB_ACCELERATION), showing a few cards with no script and no motion. What it costs
// while nobody touches it is the floor that the application's idle is set against.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* kPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: transparent; font: 13px sans-serif; color: #f4f4f6; }
.panel { box-sizing: border-box; height: 100%; padding: 14px; border-radius: 18px;
  background: rgba(24, 24, 27, 0.92); border: 1px solid rgba(255, 255, 255, 0.16);
  box-shadow: 0 18px 44px rgba(0, 0, 0, 0.42); }
.card { margin: 8px 0; padding: 10px 12px; border-radius: 12px; background: rgba(39, 39, 46, 0.77);
  border: 1px solid rgba(255, 255, 255, 0.095); }
.card small { color: #8e92a3; }
</style></head><body><div class="panel">
<h3>Today</h3>
<div class="card">Review the change set<br><small>P1 · 25 min</small></div>
<div class="card">Write the release notes<br><small>P2 · 40 min</small></div>
<div class="card">Answer the design review<br><small>P0 · 15 min</small></div>
<div class="card">Plan tomorrow<br><small>P3 · 10 min</small></div>
</div></body></html>)html";

void apply_acceleration_policy(WebKitSettings* settings) {
    const char* chosen = std::getenv("ORVANE_WEB_ACCELERATION");
    const std::string_view value = chosen != nullptr ? chosen : "";
    if (value == "always") {
        webkit_settings_set_hardware_acceleration_policy(
            settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    } else if (value == "never") {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    } else if (value == "on-demand") {
        webkit_settings_set_hardware_acceleration_policy(
            settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND);
    }
}

// Writes "first paint: <Unix ms>" to standard error once the page has loaded: its first
// contentful paint, as the application's windows report theirs.
constexpr const char* kFirstPaintProbe = R"js(
const find = (entries) => entries.find((entry) => entry.name === "first-contentful-paint");
const seen = find(performance.getEntriesByType("paint"));
if (seen) return Math.round(performance.timeOrigin + seen.startTime);
return await new Promise((resolve) => {
  new PerformanceObserver((list, observer) => {
    const entry = find(list.getEntries());
    if (!entry) return;
    observer.disconnect();
    resolve(Math.round(performance.timeOrigin + entry.startTime));
  }).observe({ type: "paint", buffered: true });
  setTimeout(() => resolve(null), 10000);
});
)js";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(&on_load_changed),
                                         nullptr);
    webkit_web_view_call_async_javascript_function(
        view, kFirstPaintProbe, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, nullptr);
            if (value == nullptr) return;
            gchar* text = jsc_value_to_string(value);
            std::fprintf(stderr, "first paint: %s\n", text);
            g_free(text);
            g_object_unref(value);
        },
        nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "static page");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(window), 460, 680);
    gtk_window_move(GTK_WINDOW(window), 20, 60);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
        gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);

    GtkWidget* view = webkit_web_view_new();
    apply_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)));
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
