// Accelerator texts: spellings of one combination compare equal; each kind of fault is named.
#include <gtest/gtest.h>

#include "platform/global_shortcuts.h"

namespace orvane {
namespace {

// Checks accelerator texts from three sides: spellings that must parse to the same value, faults
// that must give an exact message, and the written form that must parse back to what it came from.
// The parsed helper serves the tests that expect success: a refused text records a failure, with
// its error, and yields a default Accelerator so the remaining texts still run.
Accelerator parsed(std::string_view text) {
    auto accelerator = parse_accelerator(text);
    EXPECT_TRUE(accelerator) << text << ": " << accelerator.error();
    return accelerator.value_or(Accelerator{});
}

TEST(Accelerator, SpellingsOfOneCombinationAreEqual) {
    const std::vector<std::vector<std::string_view>> groups = {
        {"Alt+Space", "alt+space", "Alt + Space", " ALT+SPACE ", "Option+Space"},
        {"Alt+L", "alt+KeyL", "Alt + l", "ALT+keyl"},
        {"Control+Shift+KeyK", "ctrl+shift+k", "Shift + Ctrl + K", "CommandOrControl+Shift+K"},
        {"Super+F5", "meta+f5", "Win+F5", "Cmd+F5"},
        {"Control+Digit1", "Ctrl+1"},
        {"Alt+ArrowUp", "alt+up"},
        {"Control+Backquote", "Ctrl+`"},
        {"Alt+Enter", "Alt+Return"},
    };
    // The first spelling of a group is the yardstick. Two refused texts would compare equal as
    // defaults, but parsed has already failed the test by then.
    for (const auto& group : groups) {
        const Accelerator first = parsed(group.front());
        for (std::string_view text : group) EXPECT_EQ(parsed(text), first) << text;
    }
    // Equality within a group would also hold for a shared wrong value, so these lines pin the
    // modifiers and key code themselves: 'l' is lower case although the text says L.
    EXPECT_EQ(parsed("Alt+Space"), (Accelerator{modifier::alt, 0x20}));
    EXPECT_EQ(parsed("Alt+L"), (Accelerator{modifier::alt, 'l'}));
    // A bare key is a valid shortcut without modifiers.
    EXPECT_EQ(parsed("L"), (Accelerator{0, 'l'}));
    // Different combinations stay apart.
    EXPECT_NE(parsed("Alt+L"), parsed("Alt+M"));
    EXPECT_NE(parsed("Alt+L"), parsed("Alt+Shift+L"));
    EXPECT_NE(parsed("Digit1"), parsed("Numpad1"));
}

TEST(Accelerator, FaultsAreNamed) {
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {"", "empty token"},
        {"   ", "empty token"},
        {"Alt+", "empty token"},
        {"Alt++L", "empty token"},
        {"Alt+Foo", "unrecognised key \"Foo\""},
        {"Alt+F25", "unrecognised key \"F25\""},
        {"Hyper+L", "unrecognised modifier \"Hyper\""},
        {"Alt", "expected a key after the modifiers, found only modifiers"},
        {"Control+Shift", "expected a key after the modifiers, found only modifiers"},
        {"L+Alt",
         "expected modifiers followed by exactly one key, found \"L\" before the last "
         "token"},
        {"Alt+L+M",
         "expected modifiers followed by exactly one key, found \"L\" before the "
         "last token"},
    };
    // Messages are compared whole, including the quoted token in its original case.
    for (const auto& [text, error] : cases) {
        auto accelerator = parse_accelerator(text);
        ASSERT_FALSE(accelerator) << text;
        EXPECT_EQ(accelerator.error(), error) << text;
    }
}

TEST(Accelerator, TextIsTheSettingsFormAndReadsBack) {
    // Modifiers typed as shift, alt, ctrl, meta come back as Super, Control, Alt, Shift.
    EXPECT_EQ(accelerator_text(parsed("shift+alt+ctrl+meta+a")), "Super+Control+Alt+Shift+KeyA");
    EXPECT_EQ(accelerator_text(parsed("alt+space")), "Alt+Space");
    for (std::string_view text : {"Alt+L", "Ctrl+1", "Super+F12", "Alt+/", "Numpad7", "Alt+Tab",
                                  "Control+Shift+BracketLeft"}) {
        const Accelerator accelerator = parsed(text);
        // Only the values are compared, so the written text may differ from the input spelling.
        EXPECT_EQ(parsed(accelerator_text(accelerator)), accelerator) << text;
    }
}

}  // namespace
}  // namespace orvane
