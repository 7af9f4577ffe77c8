// notify: its flags and body, and the detection of the program, directory and process id.
#include "cli/notify.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/tests/cli_test_support.h"

namespace orvane {
namespace {

using testing::CliHarness;
using testing::env_of;

// Checks how the notify command works out which program, bundle, directory and process it was
// started from, and how its flags shape the request body. The detection tests fill a
// CliEnvironment by hand with a variable lookup and a directory callback and pass it to
// detect_notify_source. The command tests go through CliHarness, which supplies variables,
// directory and arguments and keeps the requests its server saw. One test moves the working
// directory of the test process itself and has to put it back.
struct DetectionCase {
    std::map<std::string, std::string> env;
    std::optional<std::string> app;
    std::optional<std::string> bundle;
};

// A recognised bundle identifier also decides the program name: in the first row it beats both
// CURSOR_TRACE_ID and TERM_PROGRAM. An unrecognised one, such as "x.y", is still reported, while
// the name comes from the other variables.
TEST(NotifyDetection, ProgramAndBundleIdentifierFromTheEnvironment) {
    const std::string cursor = "com.todesktop.230313mzl4w4u92";
    // Values are trimmed, and a blank one counts as unset, so the CURSOR_TRACE_ID of three spaces
    // leaves the choice to TERM_PROGRAM. Known TERM_PROGRAM names match in any case ("ITERM.APP"),
    // but the askpass path needs "Cursor" with its capital. An unknown TERM_PROGRAM is passed
    // through as the name, without a bundle.
    const DetectionCase cases[] = {
        {{{"__CFBundleIdentifier", "com.apple.Terminal"},
          {"CURSOR_TRACE_ID", "1"},
          {"TERM_PROGRAM", "vscode"}},
         "Terminal",
         "com.apple.Terminal"},
        {{{"__CFBundleIdentifier", " com.microsoft.vscode "}},
         std::nullopt,
         "com.microsoft.vscode"},
        {{{"__CFBundleIdentifier", "x.y"}, {"ITERM_SESSION_ID", "w0"}}, "iTerm", "x.y"},
        {{{"TERM_PROGRAM", "vscode"}, {"CURSOR_TRACE_ID", "anything"}}, "Cursor", cursor},
        {{{"VSCODE_GIT_ASKPASS_NODE", "/opt/cursor/node"}, {"TERM_PROGRAM", "vscode"}},
         "Visual Studio Code",
         "com.microsoft.VSCode"},
        {{{"VSCODE_GIT_ASKPASS_NODE", "/opt/Cursor/node"}, {"TERM_PROGRAM", "vscode"}},
         "Cursor",
         cursor},
        {{{"CURSOR_TRACE_ID", "   "}, {"TERM_PROGRAM", "zed"}}, "Zed", "dev.zed.Zed"},
        {{{"TERM_PROGRAM", "  Apple_Terminal "}}, "Terminal", "com.apple.Terminal"},
        {{{"TERM_PROGRAM", "ITERM.APP"}}, "iTerm", "com.googlecode.iterm2"},
        {{{"TERM_PROGRAM", "WarpTerminal"}}, "Warp", "dev.warp.Warp-Stable"},
        {{{"TERM_PROGRAM", "tmux"}, {"WT_SESSION", "s"}}, "tmux", std::nullopt},
        {{{"TERM_PROGRAM", "vscode-insiders"}}, "vscode-insiders", std::nullopt},
        {{{"WT_SESSION", "s"}}, "WindowsTerminal", std::nullopt},
        {{{"VSCODE_IPC_HOOK_CLI", "/run/x.sock"}}, "Visual Studio Code", "com.microsoft.VSCode"},
        {{{"ITERM_SESSION_ID", "w0"}}, "iTerm", "com.googlecode.iterm2"},
        // Terminals of Linux desktops, asked only after every variable above.
        {{{"GNOME_TERMINAL_SCREEN", "/org/gnome/Terminal/screen/1"}},
         "GNOME Terminal",
         std::nullopt},
        {{{"KONSOLE_VERSION", "230804"}, {"VSCODE_IPC_HOOK_CLI", "x"}},
         "Visual Studio Code",
         "com.microsoft.VSCode"},
        {{{"KITTY_WINDOW_ID", "1"}}, "kitty", "net.kovidgoyal.kitty"},
        {{{"ALACRITTY_WINDOW_ID", "9"}, {"__CFBundleIdentifier", "b"}}, "Alacritty", "b"},
        {{{"KITTY_PID", "42"}}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const DetectionCase& c : cases) {
        // With no directory callback, detection has to manage on the variables alone.
        CliEnvironment environment{env_of(c.env), nullptr, nullptr};
        const NotifySource source = detect_notify_source(environment);
        EXPECT_EQ(source.sourceApp, c.app) << c.env.begin()->first;
        EXPECT_EQ(source.sourceBundleId, c.bundle) << c.env.begin()->first;
    }
}

TEST(NotifyDetection, ProcessIdAndWindowTitleFromKittyPidAndTheCurrentDirectory) {
    // Blanks around the number are dropped, those inside it are not. The last text is one more
    // than the largest signed 64-bit value and yields no process id instead of a wrapped one.
    const std::pair<std::string, std::optional<std::int64_t>> pids[] = {
        {"+42", 42},
        {"-7", -7},
        {"0", 0},
        {" 5 ", 5},
        {"42a", std::nullopt},
        {"4 2", std::nullopt},
        {"+", std::nullopt},
        {"9223372036854775808", std::nullopt}};
    for (const auto& [text, pid] : pids) {
        CliEnvironment environment{env_of({{"KITTY_PID", text}}), nullptr, nullptr};
        EXPECT_EQ(detect_notify_source(environment).sourcePid, pid) << text;
    }
    // The title is the last real component of the path: a closing "/" or "/." is ignored, while
    // the root and ".." give none. A backslash is an ordinary character in a name here, not a
    // separator.
    const std::pair<std::string, std::optional<std::string>> dirs[] = {
        {"/", std::nullopt},        {"/home/u/work/shop", "shop"}, {"/home/u/proj/", "proj"},
        {"/home/u/proj/.", "proj"}, {"/home/u/..", std::nullopt},  {"/srv/C:\\x", "C:\\x"}};
    for (const auto& [dir, title] : dirs) {
        // The init-capture gives the callback its own copy of the text; a structured binding
        // cannot be captured by plain name before C++20.
        CliEnvironment environment{
            env_of({}), [dir = dir]() { return std::optional<std::string>(dir); }, nullptr};
        const NotifySource source = detect_notify_source(environment);
        // The directory is reported exactly as read: "/home/u/proj/" keeps its slash although the
        // title is cut to "proj".
        EXPECT_EQ(source.sourceCwd, dir);
        EXPECT_EQ(source.sourceWindowTitle, title) << dir;
    }
    // A callback that returns nothing models a directory that cannot be read; the title depends on
    // it and stays unset too.
    CliEnvironment unreadable{env_of({}), []() { return std::optional<std::string>(); }, nullptr};
    EXPECT_FALSE(detect_notify_source(unreadable).sourceCwd);
    EXPECT_FALSE(detect_notify_source(unreadable).sourceWindowTitle);
}

TEST(NotifyDetection, TheProcessWorkingDirectoryIsReadWhateverItsLength) {
    testing::TempDir dir;
    // A descriptor of the starting directory leads back later without needing its path.
    const int back = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(back, 0);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // Longer than PATH_MAX (4096 bytes): built one step at a time, as no single call may name it.
    const std::string step(200, 'd');
    // The system reports the working directory with symbolic links resolved, so the expected path
    // has to start from the resolved form as well.
    std::string expected = std::filesystem::canonical(dir.path()).string();
    int depth = 0;
    // Each level adds 201 bytes, a slash and 200 letters. From a 20-byte start, 25 levels give
    // 5045 bytes and end the loop.
    while (expected.size() <= 5000) {
        ASSERT_EQ(::mkdir(step.c_str(), 0700), 0);
        ASSERT_EQ(::chdir(step.c_str()), 0);
        expected += "/" + step;
        ++depth;
    }
    // Read at the deepest level but compared only after the tree is gone and the directory
    // restored.
    const std::optional<std::string> read = process_cli_environment().current_dir();
    // Levels are removed from the deepest up, because rmdir takes only empty directories and the
    // full path is too long to name.
    for (; depth > 0; --depth) {
        ASSERT_EQ(::chdir(".."), 0);
        ASSERT_EQ(::rmdir(step.c_str()), 0);
    }
    // The working directory belongs to the whole process, so tests that run later would inherit
    // this one.
    ASSERT_EQ(::fchdir(back), 0);
    ::close(back);
    EXPECT_EQ(read, expected);
}

TEST(NotifyCommand, FlagsWinOverDetectionFieldByField) {
    CliHarness cli;
    cli.variables["TERM_PROGRAM"] = "kitty";
    cli.variables["KITTY_PID"] = "77";
    cli.current_dir = "/home/u/shop";
    ASSERT_EQ(cli.run({"notify"}).exit_code, 0);
    EXPECT_EQ(cli.seen().back().line, "POST /api/v1/focus/notify");
    // The body is compared as text, which also fixes the alphabetical key order and that unset
    // fields, here message and title, are left out.
    EXPECT_EQ(
        cli.seen().back().body,
        R"({"autoFocus":true,"sourceApp":"kitty","sourceBundleId":"net.kovidgoyal.kitty","sourceCwd":"/home/u/shop",)"
        R"("sourcePid":77,"sourceWindowTitle":"shop","state":"needs_attention"})");

    // A flag that needs a value takes the next argument whatever it looks like: "--no-detect"
    // becomes the title here, so detection stays on and still supplies the bundle and window
    // title. The state is sent on unchecked.
    ASSERT_EQ(cli.run({"notify", "--app", "Mine", "--pid", "+42", "--cwd", "/elsewhere", "-m",
                       "look", "--title", "--no-detect", "--state", "bogus"})
                  .exit_code,
              0);
    EXPECT_EQ(
        cli.seen().back().body,
        R"({"autoFocus":true,"message":"look","sourceApp":"Mine","sourceBundleId":"net.kovidgoyal.kitty",)"
        R"("sourceCwd":"/elsewhere","sourcePid":42,"sourceWindowTitle":"shop","state":"bogus","title":"--no-detect"})");

    // The task id is percent-encoded so that its slash stays inside one path segment. The last
    // --pid wins, and an empty --window is sent as an empty title, not dropped.
    ASSERT_EQ(
        cli.run({"notify", "a b/c", "--no-detect", "--pid", "1", "--pid", "-7", "--window", ""})
            .exit_code,
        0);
    EXPECT_EQ(cli.seen().back().line, "POST /api/v1/tasks/a%20b%2Fc/notify");
    EXPECT_EQ(
        cli.seen().back().body,
        R"({"autoFocus":true,"sourcePid":-7,"sourceWindowTitle":"","state":"needs_attention"})");

    // An empty positional still counts as a task id and selects the tasks route. "--json" is taken
    // out before flags get their values, so the title is "word".
    ASSERT_EQ(cli.run({"notify", "", "--no-detect", "--title", "--json", "word"}).exit_code, 0);
    EXPECT_EQ(cli.seen().back().line, "POST /api/v1/tasks//notify");
    EXPECT_EQ(cli.seen().back().body,
              R"({"autoFocus":true,"state":"needs_attention","title":"word"})");
}

TEST(NotifyCommand, ArgumentErrors) {
    // Unlike KITTY_PID, --pid accepts no surrounding blanks, and every occurrence is checked even
    // when a later one would replace it. The unknown flag between "a" and "b" is reported before
    // the extra positional, and "-5" is read as a flag.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--title"}, "Flag --title requires a value"},
        {{"-m"}, "Flag -m requires a value"},
        {{"--pid", "12a"}, "Invalid --pid integer: 12a"},
        {{"--pid", " 1"}, "Invalid --pid integer:  1"},
        {{"--pid", ""}, "Invalid --pid integer: "},
        {{"--pid", "+"}, "Invalid --pid integer: +"},
        {{"--pid", "9223372036854775808"}, "Invalid --pid integer: 9223372036854775808"},
        {{"--pid", "1", "--pid", "x"}, "Invalid --pid integer: x"},
        {{"a", "b"}, "Unexpected extra positional argument: b"},
        {{"a", "--tilte", "b"}, "Unknown notify flag: --tilte"},
        {{"--Title", "x"}, "Unknown notify flag: --Title"},
        {{"--title=x"}, "Unknown notify flag: --title=x"},
        {{"-t", "x"}, "Unknown notify flag: -t"},
        {{"-5"}, "Unknown notify flag: -5"},
    };
    for (const auto& [args, message] : cases) {
        CliHarness cli;
        std::vector<std::string> full = {"notify"};
        full.insert(full.end(), args.begin(), args.end());
        EXPECT_EQ(cli.run(full).err, "[INVALID_ARGS] " + message + "\n");
        // Arguments have to be rejected before any request goes out; a new harness per row keeps
        // the request list free of earlier rows.
        EXPECT_TRUE(cli.server.requests().empty());
    }
    CliHarness cli;
    // With --json the error goes to standard output as an object. "--json" does not serve as the
    // value of --title.
    EXPECT_EQ(cli.run({"notify", "--title", "--json"}).out,
              "{\"error\":{\"code\":\"INVALID_ARGS\",\"message\":\"Flag --title requires a "
              "value\"},\"ok\":false}\n");
}

}  // namespace
}  // namespace orvane
