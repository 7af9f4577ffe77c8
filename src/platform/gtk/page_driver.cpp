// Main-loop spinning and page evaluation for native drivers of a page.
#include "platform/gtk/page_driver.h"

#include <webkit2/webkit2.h>

#include "platform/gtk/gobject_ptr.h"

namespace orvane {

// Blocks native code on the default main context while GTK and WebKit callbacks keep running,
// which lets an asynchronous page evaluation read like a plain call. The looping is done in one
// place; the timed wait and the evaluation only supply their own condition and time limit. Other
// callbacks dispatched meanwhile run before the waiting call returns, so callers must expect state
// to change under them.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // A ticking source so that the blocking iteration wakes to look at the clock.
    guint tick = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    return done();
}

void spin_for(std::chrono::milliseconds time) {
    auto until = std::chrono::steady_clock::now() + time;
    // The extra second is only an outer limit: for 200 ms the condition turns true at 200 ms,
    // ahead of the 1200 ms deadline.
    spin_until([&] { return std::chrono::steady_clock::now() >= until; },
               time + std::chrono::seconds(1));
}

std::string evaluate_in_page(WebKitWebView* view, const std::string& expression) {
    struct Out {
        bool done = false;
        std::string text = "error: no answer";
    };
    // The callback gets a heap-held reference of its own, so an answer that arrives after the ten
    // seconds still writes to live memory, although the caller has already left with "error: no
    // answer".
    auto out = std::make_shared<Out>();
    // A function body, so that a promise is awaited.
    std::string body = "return await (" + expression + ");";
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::shared_ptr<Out> out(*static_cast<std::shared_ptr<Out>*>(data));
            delete static_cast<std::shared_ptr<Out>*>(data);
            GError* raw_error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &raw_error);
            GErrorPtr error(raw_error);
            if (value != nullptr) {
                GCharPtr text(jsc_value_to_json(value, 0));
                out->text = text ? text.get() : "undefined";
                g_object_unref(value);
            } else {
                out->text = std::string("error: ") + (error ? error->message : "?");
            }
            out->done = true;
        },
        new std::shared_ptr<Out>(out));
    spin_until([&] { return out->done; }, std::chrono::seconds(10));
    return out->text;
}

}  // namespace orvane
