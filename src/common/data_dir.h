// Where the database, backups and api.json live; the desktop application and the clients agree.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"

namespace orvane {

// Reads one environment variable; an empty value counts as unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment, with empty values treated as unset.
EnvLookup process_env();

// $APPDATA/com.velloran.desktop, else $XDG_DATA_HOME/com.velloran.desktop, else
// $HOME/.local/share/com.velloran.desktop; nothing when none of them is set.
std::optional<std::filesystem::path> app_data_dir(const EnvLookup& env);

// The clients' directory: ORVANE_DATA_DIR first, then the application's own.
std::optional<std::filesystem::path> client_data_dir(const EnvLookup& env);

// Creates the directory with its missing parents, the directory itself the owner's alone; an
// existing one of this user is narrowed to the owner, one of another user is left as it is.
Status create_private_dir(const std::filesystem::path& dir);

}  // namespace orvane
