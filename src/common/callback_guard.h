// The one guard for every C callback into C++ (GTK and WebKit signal handlers, GLib sources and
// destroy notifications): an exception must not unwind through the C library's frames, so it
// stops at the guard, is reported on standard error and the callback returns `fallback` (for a
// named handler, its return type's default: FALSE, nullptr, nothing).
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "common/background.h"

namespace orvane {

// Runs `body()` and returns its value; `fallback` when an exception escapes it.
template <typename R, typename Body>
R guard_callback(R fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        report_escape("callback", escaped_text(std::current_exception()));
        return fallback;
    }
}

// The same for a callback that returns nothing.
template <typename Body>
void guard_callback(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        report_escape("callback", escaped_text(std::current_exception()));
    }
}

template <auto Handler>
struct GuardedCallback;

template <typename R, typename... Args, R (*Handler)(Args...)>
struct GuardedCallback<Handler> {
    static R call(Args... args) noexcept {
        if constexpr (std::is_void_v<R>) {
            guard_callback([&] { Handler(args...); });
        } else {
            return guard_callback(R{}, [&] { return Handler(args...); });
        }
    }
};

// `guarded<on_configure>` is the named handler `on_configure` behind the guard, with the same
// signature, for G_CALLBACK, g_idle_add and the like.
template <auto Handler>
inline constexpr auto guarded = &GuardedCallback<Handler>::call;

}  // namespace orvane
