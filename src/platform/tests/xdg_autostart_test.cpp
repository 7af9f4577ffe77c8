// Start at login as an XDG autostart entry: where it goes, that a desktop entry reader gets the
// executable path back whatever it holds, atomic replacement and removal.
#include "platform/xdg_autostart.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The tests run XdgAutostart against an invented environment, mostly inside a temporary directory,
// so the user's own autostart entries stay untouched. What enable() writes is not compared as
// text: exec_argv reads the entry back with GLib's parsers, and the result must be the original
// executable path. The other tests cover removal, the choice of directory and the paths that must
// be refused. The lookup made here holds its own copy of the values and reports an empty one as
// unset.
EnvLookup fixed_env(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end() || it->second.empty()) return std::nullopt;
        return it->second;
    };
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What a desktop-entry reader makes of Exec: the string value unescaped, "%%" read as "%",
// then split as the shell would.
std::vector<std::string> exec_argv(const fs::path& entry) {
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, &error));
    gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", &error);
    std::vector<std::string> argv;
    if (exec != nullptr) {
        std::string expanded;
        // Both characters of "%%" are consumed but one is kept: "100%% sure" becomes "100% sure".
        // A lone "%" is copied as it is.
        for (const char* c = exec; *c != '\0'; ++c) {
            expanded += *c;
            if (c[0] == '%' && c[1] == '%') ++c;
        }
        gchar** parts = nullptr;
        // This has to come last: the key file's own escapes are already gone, and the shell rules
        // now remove the quotes and backslashes that are left. `parts` is allocated only on
        // success, so it is freed only here.
        if (g_shell_parse_argv(expanded.c_str(), nullptr, &parts, &error)) {
            for (gchar** p = parts; *p != nullptr; ++p) argv.emplace_back(*p);
            g_strfreev(parts);
        }
        g_free(exec);
    }
    if (error != nullptr) {
        // The failure is recorded without leaving the function, so the error and the key file are
        // still freed.
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    g_key_file_free(file);
    return argv;
}

// desktop-file-validate's verdict, when the tool is installed.
void expect_valid_entry(const fs::path& entry) {
    // Without the tool the check is skipped and the test still passes.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) return;
    // The quotes keep a space in the directory's path from splitting the argument.
    const std::string command = "desktop-file-validate '" + entry.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_file(entry);
}

TEST(XdgAutostart, EntryStartsTheExecutableWhateverItsPathHolds) {
    testing::TempDir dir;
    const fs::path config = dir.path() / "config";
    // Each path holds something that one of the reading steps treats specially: spaces, quotes,
    // "$", backticks, a backslash, "%" or text beyond ASCII. All passes share one directory, so
    // every enable() after the first replaces an existing entry.
    for (std::string executable :
         {"/opt/orvane/orvane", "/home/me/My Apps/orvane", "/tmp/odd \"quoted\" $HOME `x`/orvane",
          "/tmp/back\\slash/orvane", "/tmp/100% sure/orvane", "/tmp/只读 目录/orvane"}) {
        XdgAutostart autostart(fixed_env({{"XDG_CONFIG_HOME", config.string()}}), executable,
                               "orvane.desktop", "Velloran");
        ASSERT_TRUE(autostart.enable()) << executable;
        const fs::path entry = config / "autostart" / "orvane.desktop";
        ASSERT_TRUE(fs::exists(entry));
        // One element means that nothing was split: unquoted, "/home/me/My Apps/orvane" would come
        // back as two arguments.
        EXPECT_EQ(exec_argv(entry), std::vector<std::string>{executable});
        expect_valid_entry(entry);
        EXPECT_EQ(autostart.is_enabled(), Result<bool>(true));
    }
    // Exactly the entry: no temporary file is left beside it.
    std::vector<std::string> names;
    // The iterator also returns names that start with a dot, so a hidden temporary file would show
    // up here too.
    for (const auto& item : fs::directory_iterator(config / "autostart")) {
        names.push_back(item.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"orvane.desktop"});
}

TEST(XdgAutostart, DisableRemovesTheEntryAndIsIdempotent) {
    testing::TempDir dir;
    XdgAutostart autostart(fixed_env({{"XDG_CONFIG_HOME", dir.path().string()}}), "/usr/bin/orvane",
                           "orvane.desktop", "Velloran");
    ASSERT_TRUE(autostart.disable());  // nothing to remove yet
    ASSERT_TRUE(autostart.enable());
    ASSERT_TRUE(autostart.enable());  // replaces its own entry
    ASSERT_TRUE(autostart.disable());
    EXPECT_FALSE(fs::exists(dir.path() / "autostart" / "orvane.desktop"));
    EXPECT_EQ(autostart.is_enabled(), Result<bool>(false));
    EXPECT_TRUE(autostart.disable());
}

TEST(XdgAutostart, PlaceFollowsTheBaseDirectoryRules) {
    // Each row pairs an environment with the path expected from it. fixed_env reports the empty
    // XDG_CONFIG_HOME of the third row as unset, so that row takes the same way as the second.
    const std::vector<std::tuple<std::map<std::string, std::string>, std::string>> cases = {
        {{{"XDG_CONFIG_HOME", "/x/config"}, {"HOME", "/home/me"}}, "/x/config/autostart/o.desktop"},
        {{{"HOME", "/home/me"}}, "/home/me/.config/autostart/o.desktop"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/me"}}, "/home/me/.config/autostart/o.desktop"},
        // A relative XDG_CONFIG_HOME is ignored.
        {{{"XDG_CONFIG_HOME", "rel/config"}, {"HOME", "/home/me"}},
         "/home/me/.config/autostart/o.desktop"},
    };
    for (const auto& [env, expected] : cases) {
        XdgAutostart autostart(fixed_env(env), "/usr/bin/orvane", "o.desktop", "Velloran");
        auto path = autostart.entry_path();
        ASSERT_TRUE(path) << expected;
        EXPECT_EQ(path->string(), expected);
    }
    XdgAutostart nowhere(fixed_env({}), "/usr/bin/orvane", "o.desktop", "Velloran");
    auto enabled = nowhere.enable();
    ASSERT_FALSE(enabled);
    // The whole text is compared: what was attempted comes first, then the reason.
    EXPECT_EQ(enabled.error(),
              "enable start at login: no configuration directory: neither XDG_CONFIG_HOME nor "
              "HOME is set");
}

TEST(XdgAutostart, PathsAnEntryCannotCarryAreRefusedAndWriteNothing) {
    testing::TempDir dir;
    // A line break would end the Exec line early, a relative path depends on the directory the
    // session starts in, and the byte 0xff never occurs in UTF-8, the encoding of key files.
    for (std::string executable :
         {std::string("/tmp/new\nline/orvane"), std::string("relative/orvane"),
          std::string("/tmp/bad\xff/orvane")}) {
        XdgAutostart autostart(fixed_env({{"XDG_CONFIG_HOME", dir.path().string()}}), executable,
                               "orvane.desktop", "Velloran");
        auto enabled = autostart.enable();
        EXPECT_FALSE(enabled) << executable;
        EXPECT_FALSE(fs::exists(dir.path() / "autostart" / "orvane.desktop"));
    }
}

TEST(XdgAutostart, CurrentExecutableIsAbsolute) {
    auto path = current_executable_path();
    ASSERT_TRUE(path) << path.error();
    // A relative path would be of no use for an entry, since enable() refuses one.
    EXPECT_TRUE(fs::path(*path).is_absolute());
    EXPECT_TRUE(fs::exists(*path));
}

}  // namespace
}  // namespace orvane
