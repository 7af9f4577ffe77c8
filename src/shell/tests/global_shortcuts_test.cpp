// The three global shortcuts on the fake service: reading with slot labels, the duplicate
// check, refusals with and without rollback, and the start-up warnings.
#include "shell/global_shortcuts.h"

#include <gtest/gtest.h>

#include "platform/fake_services.h"

namespace orvane {
namespace {

Accelerator key(std::string_view text) { return parse_accelerator(text).value(); }
// Expected values go through the same conversion as registered ones, so tests compare whole
// RegisteredShortcut values and the spelling of the text does not matter.
RegisteredShortcut shortcut(std::string_view text) { return registered_shortcut(key(text)); }

// The order follows the slots: q is 极速录入, c is 鼠标穿透锁定, t is 切换面板/胶囊. A nullopt leaves its slot as
// ShortcutSlots{} made it, which is how a shortcut that was not registered looks in the store.
ShortcutSlots slots(std::optional<std::string_view> q, std::optional<std::string_view> c,
                    std::optional<std::string_view> t) {
    ShortcutSlots out;
    if (q) out[0] = shortcut(*q);
    if (c) out[1] = shortcut(*c);
    if (t) out[2] = shortcut(*t);
    return out;
}

struct Fixture {
    FakeGlobalShortcuts service;
    Guarded<ShortcutSlots> store{"shortcut state lock poisoned"};
    // Returns a copy, so a test can compare it without keeping the store locked. The lock's result
    // is dereferenced unchecked, so this is for a store that has not been poisoned.
    ShortcutSlots stored() { return **store.lock(); }
    // The defaults registered, as after start-up.
    void start_with_defaults() {
        // A failed ASSERT in a helper leaves only the helper; the calling test would go on with
        // its own checks.
        ASSERT_TRUE(register_shortcuts(&service, store, {"Alt+Space", "Alt+L", "Alt+M"},
                                       OnRefusal::keep_the_rest));
    }
};

TEST(GlobalShortcuts, TextsReadWithTheSlotsLabel) {
    EXPECT_EQ(parse_shortcut("alt+space", "极速录入").value(), shortcut("Alt+Space"));
    EXPECT_EQ(parse_shortcut(" Alt + Space ", "极速录入").value(), shortcut("Alt+Space"));
    // Each entry is one set of texts in slot order with the exact error expected. A bad text is
    // reported with its slot's label and the text as typed; a duplicate names no slot. In the last
    // entry "Alt+L" and "alt + KeyL" differ as text but parse to the same accelerator, so
    // duplicates have to be found after parsing.
    const std::vector<std::pair<ShortcutTexts, std::string>> faults = {
        {{"   ", "Alt+L", "Alt+M"}, "极速录入 快捷键无效 (   ): empty token"},
        {{"Alt+Space", "Alt+Nope", "Alt+M"},
         "鼠标穿透锁定 快捷键无效 (Alt+Nope): unrecognised key \"Nope\""},
        {{"Alt+Space", "Alt+L", "Alt"},
         "切换面板/胶囊 快捷键无效 (Alt): expected a key after the modifiers, found only "
         "modifiers"},
        // The first fault in slot order is the one reported.
        {{"Alt+", "Alt+", "Alt+"}, "极速录入 快捷键无效 (Alt+): empty token"},
        {{"Alt+Space", "Alt+L", "Alt+L"}, "3 个全局快捷键不能重复"},
        {{"Alt+Space", "Alt+L", "alt + KeyL"}, "3 个全局快捷键不能重复"},
    };
    for (const auto& [texts, error] : faults) {
        Fixture f;
        f.start_with_defaults();
        // Taken after the defaults went in, so that only attempts made by the faulty call could
        // change the number.
        const auto attempts = f.service.attempts().size();
        auto registered =
            register_shortcuts(&f.service, f.store, texts, OnRefusal::restore_previous);
        ASSERT_FALSE(registered) << error;
        EXPECT_EQ(registered.error(), error);
        // Nothing registered or changed.
        EXPECT_EQ(f.service.attempts().size(), attempts);
        // The one call comes from start_with_defaults. A second would mean the working shortcuts
        // were dropped before the new texts had been checked.
        EXPECT_EQ(f.service.unregister_count(), 1);
        EXPECT_EQ(f.stored(), slots("Alt+Space", "Alt+L", "Alt+M"));
    }
}

TEST(GlobalShortcuts, RebindingReplacesTheSetAndHandsBackThePreviousOne) {
    Fixture f;
    f.start_with_defaults();
    auto previous = register_shortcuts(&f.service, f.store, {"Control+Shift+KeyK", "Alt+L", "F9"},
                                       OnRefusal::restore_previous);
    ASSERT_TRUE(previous) << previous.error();
    EXPECT_EQ(*previous, slots("Alt+Space", "Alt+L", "Alt+M"));
    EXPECT_EQ(f.stored(), slots("Control+Shift+KeyK", "Alt+L", "F9"));
    // The whole list is compared, in slot order: Alt+Space and Alt+M are gone, and Alt+L, which is
    // in both sets, appears once.
    EXPECT_EQ(f.service.registered(),
              (std::vector<Accelerator>{key("Ctrl+Shift+K"), key("Alt+L"), key("F9")}));

    // Undone, as after a failed settings save.
    restore_shortcuts(f.service, f.store, **previous);
    EXPECT_EQ(f.stored(), slots("Alt+Space", "Alt+L", "Alt+M"));
    EXPECT_EQ(f.service.registered().size(), 3u);
    EXPECT_TRUE(f.service.press(key("Alt+M")));
    EXPECT_FALSE(f.service.press(key("F9")));
}

TEST(GlobalShortcuts, RefusedRebindingRegistersThePreviousSetAgain) {
    Fixture f;
    f.start_with_defaults();
    // From here the fake refuses this key with the given message, which must come back in the
    // parentheses of the error.
    f.service.take(key("Control+KeyQ"), "Control+KeyQ is already grabbed by another client");
    auto refused = register_shortcuts(&f.service, f.store, {"Control+Q", "Alt+L", "Alt+M"},
                                      OnRefusal::restore_previous);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "极速录入 快捷键已被系统或其他应用占用 (Control+KeyQ is already grabbed by another "
              "client)");
    EXPECT_EQ(f.stored(), slots("Alt+Space", "Alt+L", "Alt+M"));
    // The store alone would not show that the keys work again, so each one is also pressed on the
    // service.
    for (std::string_view text : {"Alt+Space", "Alt+L", "Alt+M"}) {
        EXPECT_TRUE(f.service.press(key(text))) << text;
    }
}

TEST(GlobalShortcuts, StartUpKeepsWhatCouldBeRegisteredAndWarnsOnce) {
    Fixture f;
    // The first and third defaults are refused, so one warning must carry both messages in slot
    // order, joined by "；", while Alt+L in the middle slot stays registered.
    f.service.take(key("Alt+Space"), "a");
    f.service.take(key("Alt+M"), "b");
    Settings settings = settings_default();
    auto warning = setup_global_shortcuts(&f.service, f.store, settings);
    ASSERT_TRUE(warning);
    EXPECT_EQ(*warning,
              "Shortcut registration warning: 极速录入 快捷键已被系统或其他应用占用 "
              "(a)；切换面板/胶囊 快捷键已被系统或其他应用占用 (b)");
    EXPECT_EQ(f.stored(), slots(std::nullopt, "Alt+L", std::nullopt));
    EXPECT_TRUE(f.service.press(key("Alt+L")));
    EXPECT_FALSE(f.service.press(key("Alt+Space")));

    // With no key taken, the same settings fill all three slots and there is no warning.
    Fixture clean;
    EXPECT_EQ(setup_global_shortcuts(&clean.service, clean.store, settings), std::nullopt);
    EXPECT_EQ(clean.stored(), slots("Alt+Space", "Alt+L", "Alt+M"));
}

TEST(GlobalShortcuts, WithoutAServiceNothingIsRegistered) {
    Fixture f;
    // A service that could not be created arrives as a failed Result, and its error ends up in the
    // warning.
    auto warning = setup_global_shortcuts(Result<GlobalShortcuts*>(fail("no X display")), f.store,
                                          settings_default());
    EXPECT_EQ(warning, "Failed to init global shortcut plugin: no X display");
    auto refused = register_shortcuts(nullptr, f.store, {"Alt+Space", "Alt+L", "Alt+M"},
                                      OnRefusal::restore_previous);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the global shortcut service is not running");
    // The texts are still checked first.
    refused = register_shortcuts(nullptr, f.store, {"Alt+L", "Alt+L", "Alt+M"},
                                 OnRefusal::restore_previous);
    EXPECT_EQ(refused.error(), "3 个全局快捷键不能重复");
    EXPECT_EQ(f.stored(), ShortcutSlots{});
}

TEST(GlobalShortcuts, PoisonedStoreGivesNoPreviousSet) {
    Fixture f;
    f.start_with_defaults();
    // The previous set can no longer be read, yet registering must still succeed. The caller gets
    // nullopt, not an empty set of slots, and so has nothing to restore.
    f.store.poison();
    auto previous =
        register_shortcuts(&f.service, f.store, {"F1", "F2", "F3"}, OnRefusal::restore_previous);
    ASSERT_TRUE(previous) << previous.error();
    EXPECT_EQ(*previous, std::nullopt);
    // Three and not six: the defaults were taken down before the new keys went in, even without a
    // readable store.
    EXPECT_EQ(f.service.registered().size(), 3u);
}

}  // namespace
}  // namespace orvane
