// Start at login as an XDG autostart entry: a desktop entry in $XDG_CONFIG_HOME/autostart/
// (default ~/.config/autostart/) that starts this executable without arguments.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/data_dir.h"
#include "platform/desktop_services.h"

namespace orvane {

class XdgAutostart final : public Autostart {
  public:
    // `executable` is the absolute path the entry starts; `entry_name` the entry's file name
    // ("orvane.desktop"); `display_name` its Name.
    XdgAutostart(EnvLookup env, std::string executable, std::string entry_name,
                 std::string display_name);

    // Writes the entry atomically (a temporary file renamed over it), replacing an older one.
    Status enable() override;
    // Removes the entry; nothing to remove is success.
    Status disable() override;
    Result<bool> is_enabled() override;

    // Where the entry lives, or why there is no such place.
    Result<std::filesystem::path> entry_path() const;

  private:
    EnvLookup m_env;
    std::string m_executable;
    std::string m_entry_name;
    std::string m_display_name;
};

// This process's executable as an absolute path.
Result<std::string> current_executable_path();

// One argument of an Exec key as the Desktop Entry rules want it: in double quotes with ", `,
// $ and \ escaped, "%" doubled, then every backslash doubled again for the string value. Fails
// for text that a desktop entry cannot carry (control characters, invalid UTF-8).
Result<std::string> desktop_exec_argument(std::string_view argument);

// The text of the entry for `executable`.
Result<std::string> autostart_entry_text(std::string_view executable,
                                         std::string_view display_name);

}  // namespace orvane
