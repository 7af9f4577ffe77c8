// Data directory resolution shared by every mode of the executable.
#include "common/data_dir.h"

#include <cstdlib>

#include "config/identity.h"

namespace orvane {

EnvLookup process_env() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr || *value == '\0') return std::nullopt;
        return std::string(value);
    };
}

std::optional<std::filesystem::path> app_data_dir(const EnvLookup& env) {
    if (auto appdata = env("APPDATA")) return std::filesystem::path(*appdata) / kIdentifier;
    if (auto xdg = env("XDG_DATA_HOME")) return std::filesystem::path(*xdg) / kIdentifier;
    if (auto home = env("HOME")) {
        return std::filesystem::path(*home) / ".local" / "share" / kIdentifier;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> client_data_dir(const EnvLookup& env) {
    if (auto dir = env("ORVANE_DATA_DIR")) return std::filesystem::path(*dir);
    return app_data_dir(env);
}

}  // namespace orvane
