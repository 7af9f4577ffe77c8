// The link opener: the address is checked here and handed to xdg-open as a plain argument.
#include "app/url_opener.h"

#include <glib.h>

#include "common/unicode_text.h"

namespace orvane {

Status launch_with_xdg_open(const std::string& url) {
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(url.c_str()), nullptr};
    g_autoptr(GError) error = nullptr;
    // Without DO_NOT_REAP the child is reaped by GLib: no zombie, nothing to wait for.
    const gboolean started =
        g_spawn_async(nullptr, argv, nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, &error);
    if (!started) {
        std::string cause = error != nullptr ? error->message : "unknown error";
        return fail("open url: " + cause);
    }
    return {};
}

Status open_external_url(std::string_view url, const UrlLauncher& launch) {
    const std::string_view trimmed = trim_unicode_space(url);
    if (!trimmed.starts_with("https://") && !trimmed.starts_with("http://")) {
        return fail("Only http/https URLs are supported");
    }
    return launch(std::string(trimmed));
}

}  // namespace orvane
