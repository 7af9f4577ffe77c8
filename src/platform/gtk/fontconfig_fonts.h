// The installed font families as fontconfig knows them: the families the web view can draw.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"

namespace orvane {

// The first (default-language) family name of every scalable font, distinct, non-empty, in byte
// order. Bitmap-only fonts are left out: the web view scales text, so it cannot use them.
Result<std::vector<std::string>> fontconfig_font_families();

}  // namespace orvane
