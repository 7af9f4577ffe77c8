// Driving the main loop and a page from native code: used by the real-window test and the
// layer probe, which both run the loop themselves instead of `GtkDesktop::run`.
#pragma once

#include <chrono>
#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace orvane {

// Iterates the default main context until `done` holds or the time is up; the answer is `done()`.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
void spin_for(std::chrono::milliseconds time);

// Runs `expression` in the page (a promise is awaited) and answers its JSON text, or
// "error: ..." when it threw.
std::string evaluate_in_page(WebKitWebView* view, const std::string& expression);

}  // namespace orvane
