// Work started off the main thread, in one way for the whole application: a detached thread per
// piece of work, and nothing that escapes the work ends the process or leaves a caller waiting.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace orvane {

// The text of an exception caught at an edge of the application: its what(), or
// "unknown exception" for anything that is not a std::exception.
std::string escaped_text(const std::exception_ptr& error);

// Writes "{where}: {text}" on one line of standard error.
void report_escape(std::string_view where, std::string_view text);

// Called with the text of what escaped the work, after it was reported, so that whoever waits
// for the work (a page's promise) gets an error instead of nothing.
using EscapeHandler = std::function<void(const std::string& error)>;

// Runs `work` on a thread of its own. The work must own what it uses: take values and shared
// pointers, never references to objects that may be gone by the time it runs. An exception that
// leaves it is caught, reported as "{what}: {text}" and handed to `on_escape`. False when no
// thread could be started: the work has not run, and `on_escape` is not called.
[[nodiscard]] bool start_background(std::string_view what, std::function<void()> work,
                                    EscapeHandler on_escape = {});

}  // namespace orvane
