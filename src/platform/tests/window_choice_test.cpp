// Which managed window the source-window switch picks, without a display.
#include <gtest/gtest.h>

#include "platform/gtk/x11_window_activation.h"

namespace orvane {
namespace {

// These tests hand choose_source_window a fixed list of windows and a target, and compare the id
// it picks. The process id is tried first, then the title, then the application name, and a later
// key counts only when the earlier ones found nothing. Within one key the first match in list
// order wins, so the order of the clients below is part of the test.
ClientWindow client(std::uint32_t id, std::optional<std::int64_t> pid, std::string title,
                    std::string class_name = "", std::string class_class = "",
                    std::string process = "") {
    return ClientWindow{id,
                        pid,
                        std::move(title),
                        std::move(class_name),
                        std::move(class_class),
                        std::move(process)};
}

TEST(SourceWindowChoice, ProcessThenTitleThenApplicationInTheManagersOrder) {
    // Windows 3 and 4 share pid 300 and the class, so a tie must give 3. Window 6 has "cargo" in
    // its process name alone, and window 5 has no pid.
    const std::vector<ClientWindow> clients = {
        client(1, 100, "Inbox — Mail", "mail", "Mail", "mail"),
        client(2, 200, "orvane — Visual Studio Code", "code", "Code", "code"),
        client(3, 300, "zsh: ~/src/ORVANE", "kitty", "kitty", "kitty"),
        client(4, 300, "Second kitty", "kitty", "kitty", "kitty"),
        client(5, std::nullopt, "Über-Notizen", "notes", "Notes", ""),
        client(6, 600, "build log", "term", "Term", "cargo-watch"),
    };
    struct Case {
        const char* what;
        WindowTarget target;
        std::optional<std::uint32_t> expected;
    };
    // The order of the keys outranks the order of the list: with title "build" and application
    // "code", window 6 wins although window 2 matches "code" earlier. For -300 the answer is 4;
    // dropping the sign would find pid 300 and give 3.
    const Case cases[] = {
        {"by process: its first window", {300, "", ""}, 3},
        {"the process wins over the title", {200, "mail", ""}, 2},
        {"a process without a window falls back to the title", {999, "inbox", ""}, 1},
        {"title in any letter case: the first that contains it", {std::nullopt, "ORVANE", ""}, 2},
        {"a title beyond ASCII", {std::nullopt, "über", ""}, 5},
        {"the title wins over the application", {std::nullopt, "build", "code"}, 6},
        {"application by WM_CLASS", {std::nullopt, "", "KITTY"}, 3},
        {"application by the process name", {std::nullopt, "", "cargo"}, 6},
        {"application by the title", {std::nullopt, "", "studio"}, 2},
        {"zero and negative ids are never looked up", {0, "", ""}, std::nullopt},
        {"a negative id falls through to the title", {-300, "second", ""}, 4},
        {"nothing matches", {std::nullopt, "nothing like it", "absent"}, std::nullopt},
        {"empty needles match nothing", {std::nullopt, "", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choose_source_window(clients, c.target), c.expected) << c.what;
    }
    EXPECT_EQ(choose_source_window({}, {1, "a", "b"}), std::nullopt);
}

TEST(SourceWindowChoice, TitlesThatAreNotUtf8StillMatch) {
    // WM_NAME may be Latin-1: its bytes are mended, the rest still matches.
    EXPECT_TRUE(contains_ignoring_case("Build \xff log", "LOG"));
    // A plain substring search finds the empty text everywhere, which would let a target without a
    // title match the first window.
    EXPECT_FALSE(contains_ignoring_case("anything", ""));
}

}  // namespace
}  // namespace orvane
