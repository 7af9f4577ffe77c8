// The font families installed on this machine, for the pages' font choice where the web view has
// no local-font query of its own. One backend per desktop (fontconfig here, fakes in tests).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/result.h"

namespace orvane {

// Distinct, non-empty family names. Any thread; it may take a while on a machine with many fonts,
// so it never runs on the main loop.
using InstalledFontLister = std::function<Result<std::vector<std::string>>()>;

}  // namespace orvane
