// Opening a web address in the desktop's default handler, for links in task notes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvane {

// Starts the handler for an address that has already been checked; does not wait for it.
using UrlLauncher = std::function<Status(const std::string& url)>;

// `xdg-open` with the address as its one argument: no shell, nothing waited for.
Status launch_with_xdg_open(const std::string& url);

// Trims the address (Unicode white space) and accepts only "https://" and "http://" (compared
// exactly): "Only http/https URLs are supported" otherwise.
Status open_external_url(std::string_view url, const UrlLauncher& launch);

}  // namespace orvane
