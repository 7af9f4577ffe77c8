// The tray's language choice and the display form of shortcut texts.
#include "shell/tray_texts.h"

#include <gtest/gtest.h>

#include <map>

#include "support/env.h"

namespace orvane {
namespace {

using testing::env_of;

// Each setting is resolved under two opposite environments. Equal expectations in a row mean the
// setting decided; different ones mean it was passed over and LANG decided.
TEST(TrayLanguageTest, SettingDecidesBeforeTheEnvironment) {
    const auto english_env = env_of({{"LANG", "en_US.UTF-8"}});
    const auto chinese_env = env_of({{"LANG", "zh_CN.UTF-8"}});
    struct Case {
        const char* setting;
        UiLanguage with_english_env;
        UiLanguage with_chinese_env;
    };
    // The two languages match differently: "zhx" still counts as Chinese by its first two letters,
    // while English needs "en" alone or followed by "-" or "_", so "enx" is left to the
    // environment. Case is ignored, and surrounding blanks are dropped, the ideographic and
    // no-break spaces included.
    const Case cases[] = {
        {"EN", UiLanguage::english, UiLanguage::english},
        {" en-US ", UiLanguage::english, UiLanguage::english},
        {"en_GB", UiLanguage::english, UiLanguage::english},
        {"zh", UiLanguage::chinese, UiLanguage::chinese},
        {"zh-TW", UiLanguage::chinese, UiLanguage::chinese},
        {"zhx", UiLanguage::chinese, UiLanguage::chinese},
        {"\u3000en\u00a0", UiLanguage::english, UiLanguage::english},
        // Not a language of its own: the environment decides.
        {"english", UiLanguage::english, UiLanguage::chinese},
        {"auto", UiLanguage::english, UiLanguage::chinese},
        {"", UiLanguage::english, UiLanguage::chinese},
        {"e", UiLanguage::english, UiLanguage::chinese},
        {"enx", UiLanguage::english, UiLanguage::chinese},
    };
    for (const Case& c : cases) {
        // This environment is the one that proves a Chinese setting: under zh_CN, "zh" would give
        // Chinese even if it were ignored. The next check does the same for English settings.
        EXPECT_EQ(resolve_ui_language(c.setting, english_env), c.with_english_env) << c.setting;
        EXPECT_EQ(resolve_ui_language(c.setting, chinese_env), c.with_chinese_env) << c.setting;
    }
}

// The setting is "auto" throughout, so the variables alone decide. The first usable value ends the
// search even when it is not English: LC_ALL=de_DE gives Chinese although LANG is en_US.
TEST(TrayLanguageTest, EnvironmentInOrderSkippingBlankAndInvalidValues) {
    struct Case {
        const char* what;
        // The map sorts LANG before LC_ALL, so the precedence tested here cannot come from the
        // order of the entries.
        std::map<std::string, std::string> env;
        UiLanguage expected;
    };
    // The invalid value is written as two literals because "e" is a hex digit and would otherwise
    // be read as part of the \xff escape.
    const Case cases[] = {
        {"LANG English", {{"LANG", "en_US.UTF-8"}}, UiLanguage::english},
        {"LANG C", {{"LANG", "C"}}, UiLanguage::chinese},
        {"LANG French", {{"LANG", "fr_FR"}}, UiLanguage::chinese},
        {"nothing set", {}, UiLanguage::chinese},
        {"LC_ALL first", {{"LC_ALL", "en_GB"}, {"LANG", "zh_CN"}}, UiLanguage::english},
        {"LC_ALL Chinese wins", {{"LC_ALL", "de_DE"}, {"LANG", "en_US"}}, UiLanguage::chinese},
        {"blank LC_ALL skipped", {{"LC_ALL", "  "}, {"LC_MESSAGES", "en_US"}}, UiLanguage::english},
        {"invalid UTF-8 skipped",
         {{"LC_ALL",
           "\xff"
           "en"},
          {"LANG", "en_US"}},
         UiLanguage::english},
        {"upper case", {{"LANG", "EN_us"}}, UiLanguage::english},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve_ui_language("auto", env_of(c.env)), c.expected) << c.what;
    }
}

// A blank shortcut leaves out the parentheses too. The tray relies on this: it passes an empty
// text when the combination is not registered.
TEST(TrayTextTest, QuickCaptureShortcutInDisplayForm) {
    struct Case {
        const char* shortcut;
        UiLanguage language;
        const char* expected;
    };
    // Modifier aliases become Ctrl, Alt or Win, and a key name shrinks to its last character with
    // the case kept: "keyq" gives "q", "KeyK" gives "K". In "Alt++" the second plus is the key
    // itself, not a separator.
    const Case cases[] = {
        {"Alt+Space", UiLanguage::english, "Quick Capture (Alt+Space)"},
        {"Alt+Space", UiLanguage::chinese, "极速录入 (Alt+Space)"},
        {"   ", UiLanguage::english, "Quick Capture"},
        {"", UiLanguage::chinese, "极速录入"},
        {"cmdorctrl+shift+keyq", UiLanguage::english, "Quick Capture (Ctrl+Shift+q)"},
        {"CommandOrControl+Shift+KeyK", UiLanguage::english, "Quick Capture (Ctrl+Shift+K)"},
        {"Option+Digit0", UiLanguage::english, "Quick Capture (Alt+0)"},
        {"Super+Digit1", UiLanguage::english, "Quick Capture (Win+1)"},
        {"Alt++", UiLanguage::english, "Quick Capture (Alt++)"},
        {" meta + F1 ", UiLanguage::english, "Quick Capture (Win+F1)"},
        {"Ctrl+ArrowUp", UiLanguage::english, "Quick Capture (Ctrl+ArrowUp)"},
        {"Control+Enter", UiLanguage::english, "Quick Capture (Ctrl+Enter)"},
        // Only the exact lengths are key and digit names; non-ASCII tokens stay as they are.
        {"Alt+Keys", UiLanguage::english, "Quick Capture (Alt+s)"},
        {"Alt+KeyAB", UiLanguage::english, "Quick Capture (Alt+KeyAB)"},
        {"Alt+Digit12", UiLanguage::english, "Quick Capture (Alt+Digit12)"},
        {"Alt+keyé", UiLanguage::english, "Quick Capture (Alt+keyé)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quick_capture_menu_text(c.shortcut, c.language), c.expected) << c.shortcut;
    }
}

TEST(TrayTextTest, FixedTextsInBothLanguages) {
    using A = PrimaryWindowAction;
    EXPECT_EQ(primary_window_action_text(A::collapse_to_capsule, UiLanguage::english),
              "Collapse to Capsule");
    EXPECT_EQ(primary_window_action_text(A::expand_panel, UiLanguage::english), "Expand Panel");
    // The tray chooses this action itself when the window is hidden or do-not-disturb is on; the
    // mode checks below do not yield it.
    EXPECT_EQ(primary_window_action_text(A::open_main_panel, UiLanguage::english), "Open Velloran");
    EXPECT_EQ(primary_window_action_text(A::collapse_to_capsule, UiLanguage::chinese),
              "收起为时间胶囊");
    EXPECT_EQ(primary_window_action_text(A::expand_panel, UiLanguage::chinese), "展开主面板");
    EXPECT_EQ(primary_window_action_text(A::open_main_panel, UiLanguage::chinese),
              "打开青屿待办主面板");
    // One text serves both states, since the item's check mark shows whether it is on.
    EXPECT_EQ(presentation_dnd_text(UiLanguage::english), "Presentation DND");
    EXPECT_EQ(presentation_dnd_text(UiLanguage::chinese), "投屏免打扰");
    EXPECT_EQ(quit_text(UiLanguage::english), "Quit Velloran");
    EXPECT_EQ(quit_text(UiLanguage::chinese), "退出青屿待办");
    EXPECT_EQ(primary_action_for_mode("capsule"), A::expand_panel);
    // The mode is compared with its case, so "Capsule" is treated like "panel".
    EXPECT_EQ(primary_action_for_mode("Capsule"), A::collapse_to_capsule);
    EXPECT_EQ(primary_action_for_mode("panel"), A::collapse_to_capsule);
}

}  // namespace
}  // namespace orvane
