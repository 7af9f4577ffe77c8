// The application's identity and version: the one place every other part reads them from.
#pragma once

#include <string_view>

namespace orvane {

inline constexpr std::string_view kIdentifier = "com.velloran.desktop";
inline constexpr std::string_view kProductName = "Velloran";
inline constexpr std::string_view kPackageName = "orvane";
inline constexpr std::string_view kAuthors = "Orvane";
inline constexpr std::string_view kDescription =
    "Orvane - a lightweight desktop utility that keeps your plan on screen for parallel focus";
inline constexpr std::string_view kVersion = "0.1.7";
inline constexpr int kVersionMajor = 0;
inline constexpr int kVersionMinor = 1;
inline constexpr int kVersionPatch = 7;

// Company name carried by the version information of the executable.
inline constexpr std::string_view kCompanyName = "velloran";

// Page server of the front end during development (vite dev).
inline constexpr std::string_view kDevUrl = "http://localhost:1420/";

}  // namespace orvane

namespace orvane {

// Size of the default window icon from the system's large-icon metric; a metric below 1
// counts as 32.
int large_icon_size(int system_metric);

}  // namespace orvane
