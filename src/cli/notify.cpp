// notify: its flags, the request it builds, and the detection of the terminal or editor from
// this process's environment and current directory.
#include "cli/notify.h"

#include <vector>

#include "api_client/decimal.h"
#include "common/unicode_text.h"

namespace orvane {

namespace {

// Builds the request of a notify call from the command's flags and from what the process can tell
// about the program it runs in. The fixed tables map bundle identifiers, TERM_PROGRAM values and
// session variables to an application name and identifier. cli_notify walks the arguments first,
// so a bad flag ends the call before any detection; it then lays the detected fields into the body
// and the given flags over them. Detection trusts a known bundle identifier before everything else
// and otherwise goes down a fixed chain of variables in which the first match wins.
struct KnownProgram {
    const char* app;
    const char* bundle_id;
};

// The programs known by their bundle identifier; each row's name and identifier are also those
// of its TERM_PROGRAM values.
constexpr KnownProgram kCursor{"Cursor", "com.todesktop.230313mzl4w4u92"};
constexpr KnownProgram kVsCode{"Visual Studio Code", "com.microsoft.VSCode"};
constexpr KnownProgram kIterm{"iTerm", "com.googlecode.iterm2"};
constexpr KnownProgram kTerminal{"Terminal", "com.apple.Terminal"};
constexpr KnownProgram kWarp{"Warp", "dev.warp.Warp-Stable"};
constexpr KnownProgram kGhostty{"Ghostty", "com.mitchellh.ghostty"};
constexpr KnownProgram kWezTerm{"WezTerm", "com.github.wez.wezterm"};
constexpr KnownProgram kAlacritty{"Alacritty", "org.alacritty"};
constexpr KnownProgram kKitty{"kitty", "net.kovidgoyal.kitty"};
constexpr KnownProgram kZed{"Zed", "dev.zed.Zed"};

// The rows app_name_for_bundle_id searches. A program that is missing here is not recognised by
// its bundle identifier, even if kTermPrograms has a row for it.
constexpr const KnownProgram* kBundlePrograms[] = {&kCursor, &kVsCode,  &kIterm,   &kTerminal,
                                                   &kWarp,   &kGhostty, &kWezTerm, &kAlacritty,
                                                   &kKitty,  &kZed};

struct TermProgram {
    const char* value;  // lower-case
    const KnownProgram* program;
};

// The lookup lowers the variable's ASCII letters before comparing, so a row with a capital letter
// could not match. Several spellings may share one program: "iTerm.app" is lowered to "iterm.app"
// and gives kIterm.
constexpr TermProgram kTermPrograms[] = {
    {"cursor", &kCursor},
    {"vscode", &kVsCode},
    {"visual studio code", &kVsCode},
    {"iterm", &kIterm},
    {"iterm2", &kIterm},
    {"iterm.app", &kIterm},
    {"terminal", &kTerminal},
    {"apple_terminal", &kTerminal},
    {"warp", &kWarp},
    {"warpterminal", &kWarp},
    {"ghostty", &kGhostty},
    {"wezterm", &kWezTerm},
    {"alacritty", &kAlacritty},
    {"kitty", &kKitty},
    {"zed", &kZed},
};

// Terminals of Linux desktops that set no TERM_PROGRAM but a variable of their own; asked
// only when none of the variables above is set.
struct SessionTerminal {
    const char* variable;
    const char* app;
    const char* bundle_id;  // nullptr: none
};

// The order is a priority: detection stops at the first variable that is set.
constexpr SessionTerminal kLinuxTerminals[] = {
    {"GNOME_TERMINAL_SCREEN", "GNOME Terminal", nullptr},
    {"KONSOLE_VERSION", "Konsole", nullptr},
    {"KITTY_WINDOW_ID", kKitty.app, kKitty.bundle_id},
    {"ALACRITTY_WINDOW_ID", kAlacritty.app, kAlacritty.bundle_id},
};

std::optional<std::string> default_bundle_id(const std::optional<std::string>& slot,
                                             const char* fallback) {
    if (slot) return slot;
    return std::string(fallback);
}

// The last ordinary name of a POSIX path: "." components are skipped; a path that ends in the
// root or in ".." has none.
std::optional<std::string> last_path_name(const std::string& path) {
    // For "/srv/app/." the components are "", "srv", "app" and "."; the empty one and the dot are
    // passed over, which leaves "app". For "/" nothing is left.
    std::optional<std::string> last;
    std::size_t start = 0;
    // The bound is inclusive so that the piece after a trailing slash is visited too; it is empty
    // and changes nothing. At the last piece end equals the size, so start passes it and the loop
    // ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        if (!component.empty() && component != ".") last = component;
        start = end + 1;
    }
    // ".." is kept as a candidate above so that it can be refused here: "/srv/app/.." must not be
    // reported as "app".
    if (!last || *last == "..") return std::nullopt;
    return last;
}

struct ValueFlag {
    const char* flag;
    const char* key;  // body key
};

// cli_notify uses this table both to decide which flags take a value and to find their body key.
// "--pid" needs its row for the first purpose, though its value is stored by a branch of its own
// as a number.
constexpr ValueFlag kValueFlags[] = {
    {"--title", "title"},
    {"--state", "state"},
    {"--message", "message"},
    {"-m", "message"},
    {"--app", "sourceApp"},
    {"--bundle-id", "sourceBundleId"},
    {"--window", "sourceWindowTitle"},
    {"--pid", "sourcePid"},
    {"--cwd", "sourceCwd"},
};

}  // namespace

std::optional<std::string> env_var_trimmed(const EnvLookup& env, const std::string& name) {
    auto value = env(name);
    // The check comes before the trimming, which reads the value as Unicode text. The result may
    // also end up in a JSON body, and nlohmann::json by default throws when it serialises invalid
    // UTF-8.
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    const std::string_view trimmed = trim_unicode_space(*value);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// The comparison is exact, including case, unlike the one for TERM_PROGRAM.
std::optional<std::string> app_name_for_bundle_id(const std::string& bundle_id) {
    for (const KnownProgram* program : kBundlePrograms) {
        if (bundle_id == program->bundle_id) return std::string(program->app);
    }
    return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> app_for_term_program(const std::string& value) {
    const std::string lowered = ascii_lower(value);
    for (const TermProgram& row : kTermPrograms) {
        if (lowered == row.value)
            return std::make_pair(std::string(row.program->app),
                                  std::string(row.program->bundle_id));
    }
    return std::nullopt;
}

NotifySource detect_notify_source(const CliEnvironment& environment) {
    NotifySource source;
    const auto var = [&](const char* name) { return env_var_trimmed(environment.env, name); };

    if (environment.current_dir) {
        auto cwd = environment.current_dir();
        if (cwd && !cwd->empty()) source.sourceCwd = *cwd;
    }

    const auto bundle = var("__CFBundleIdentifier");
    // An identifier that is set but not in the table leaves known_app empty; the chain below then
    // finds the name, while the identifier itself is still reported.
    std::optional<std::string> known_app = bundle ? app_name_for_bundle_id(*bundle) : std::nullopt;
    if (known_app) {
        source.sourceApp = known_app;
        source.sourceBundleId = bundle;
    } else {
        // The identifier that belongs to the name the chain picks; it counts only when the
        // environment gives no bundle identifier.
        std::optional<std::string> chain_default;
        const auto askpass = var("VSCODE_GIT_ASKPASS_NODE");
        // Cursor is asked for before TERM_PROGRAM, so that a value of "vscode" there does not turn
        // a Cursor session into Visual Studio Code.
        if (var("CURSOR_TRACE_ID") || (askpass && askpass->find("Cursor") != std::string::npos)) {
            source.sourceApp = kCursor.app;
            chain_default = kCursor.bundle_id;
        } else if (auto term_program = var("TERM_PROGRAM")) {
            if (auto known = app_for_term_program(*term_program)) {
                source.sourceApp = known->first;
                chain_default = known->second;
            } else {
                // An unknown program is reported under its own trimmed value, in its original case
                // and with no default identifier.
                source.sourceApp = *term_program;
            }
        } else if (var("WT_SESSION")) {
            source.sourceApp = "WindowsTerminal";
        } else if (var("ITERM_SESSION_ID")) {
            source.sourceApp = kIterm.app;
            chain_default = default_bundle_id(bundle, kIterm.bundle_id);
        } else if (var("VSCODE_IPC_HOOK_CLI")) {
            source.sourceApp = kVsCode.app;
            chain_default = default_bundle_id(bundle, kVsCode.bundle_id);
        } else {
            for (const SessionTerminal& terminal : kLinuxTerminals) {
                if (!var(terminal.variable)) continue;
                source.sourceApp = terminal.app;
                if (terminal.bundle_id) chain_default = terminal.bundle_id;
                break;
            }
        }
        // The identifier from the environment wins over the chain's default, even where the name
        // came from another variable.
        source.sourceBundleId = bundle ? bundle : chain_default;
    }

    // The directory's last name stands in for a window title: "/srv/app" gives "app". Without a
    // directory there is no title.
    if (source.sourceCwd) source.sourceWindowTitle = last_path_name(*source.sourceCwd);
    // A value that is no decimal integer leaves the field unset instead of failing the detection.
    if (auto kitty_pid = var("KITTY_PID")) source.sourcePid = parse_decimal_i64(*kitty_pid);
    return source;
}

CliResult<NotifyRequest> cli_notify(const CliArgs& args, bool json,
                                    const CliEnvironment& environment) {
    // Flags are gathered apart from the body, since --no-detect may come after them and detection
    // must not overwrite them.
    nlohmann::json flags = nlohmann::json::object();
    bool no_detect = false;
    bool auto_focus = true;
    const auto value_flag = [](const std::string& arg) -> const ValueFlag* {
        for (const ValueFlag& candidate : kValueFlags) {
            if (arg == candidate.flag) return &candidate;
        }
        return nullptr;
    };
    FlagWalk walk;
    walk.takes_value = [&](const std::string& arg) { return value_flag(arg) != nullptr; };
    walk.is_switch = [](const std::string& arg) {
        return arg == "--no-detect" || arg == "--no-auto-focus";
    };
    // The value is dereferenced only in the branches for flags that takes_value accepts; the two
    // switches are handled first and never touch it.
    walk.on_flag = [&](const std::string& flag,
                       const std::string* value) -> std::optional<CliError> {
        if (flag == "--no-detect") {
            no_detect = true;
        } else if (flag == "--no-auto-focus") {
            auto_focus = false;
        } else if (flag == "--pid") {
            auto pid = parse_decimal_i64(*value);
            if (!pid) return cli_usage_error("Invalid --pid integer: " + *value, json);
            flags["sourcePid"] = *pid;
        } else {
            flags[value_flag(flag)->key] = *value;
        }
        return std::nullopt;
    };
    walk.unknown_flag = "Unknown notify flag: ";
    auto walked = cli_walk_arguments(args, json, walk);
    if (!walked) return tl::unexpected(walked.error());
    const std::optional<std::string>& task_id = *walked;

    nlohmann::json body = nlohmann::json::object();
    if (!no_detect) {
        const NotifySource detected = detect_notify_source(environment);
        if (detected.sourceApp) body["sourceApp"] = *detected.sourceApp;
        if (detected.sourceBundleId) body["sourceBundleId"] = *detected.sourceBundleId;
        if (detected.sourceWindowTitle) body["sourceWindowTitle"] = *detected.sourceWindowTitle;
        if (detected.sourcePid) body["sourcePid"] = *detected.sourcePid;
        if (detected.sourceCwd) body["sourceCwd"] = *detected.sourceCwd;
    }
    // A given flag wins over what was detected.
    for (auto& [key, value] : flags.items()) body[key] = value;
    // Detection never sets a state, so this default applies exactly when --state was not given.
    if (!body.contains("state")) body["state"] = "needs_attention";
    body["autoFocus"] = auto_focus;

    NotifyRequest request;
    // With a task identifier the call goes to that task's route, else to the focus route. The
    // identifier is percent-encoded because it becomes part of the path.
    request.path =
        task_id ? "/api/v1/tasks/" + percent_encode(*task_id) + "/notify" : "/api/v1/focus/notify";
    request.body = std::move(body);
    return request;
}

}  // namespace orvane
