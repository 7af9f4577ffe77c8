// The application's one way to start work off the main thread.
#include "common/background.h"

#include <cstdio>
#include <system_error>
#include <thread>

namespace orvane {

// Runs work on detached threads and keeps its exceptions from ending the process. start_background
// wraps the work in a noexcept lambda; whatever escapes is turned into text by escaped_text,
// written by report_escape and then given to the handler, if there is one.
std::string escaped_text(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    } catch (...) {
    }
    return "unknown exception";
}

void report_escape(std::string_view where, std::string_view text) {
    // A string_view need not end in a zero byte, so the length is passed as the precision.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(where.size()), where.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

bool start_background(std::string_view what, std::function<void()> work, EscapeHandler on_escape) {
    // The thread may outlive the caller's text, so the name is copied into a string.
    auto run = [what = std::string(what), work = std::move(work),
                on_escape = std::move(on_escape)]() noexcept {
        try {
            work();
        } catch (...) {
            const std::string text = escaped_text(std::current_exception());
            report_escape(what, text);
            if (on_escape) {
                // An exception from the handler would otherwise leave the noexcept lambda and
                // terminate the process.
                try {
                    on_escape(text);
                } catch (...) {
                    report_escape(what, "the error could not be passed on");
                }
            }
        }
    };
    try {
        std::thread(std::move(run)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace orvane
