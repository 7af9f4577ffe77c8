// The window-side shared state objects, created once by the desktop application and kept for
// the whole run. Each lock can be poisoned; users say what they do then (commands fail, handlers
// skip).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/guarded.h"
#include "records/popup.h"

namespace orvane {

// One global shortcut as registered: modifier mask and key symbol. A press matches a slot when
// both are equal.
struct RegisteredShortcut {
    std::uint32_t modifiers = 0;
    std::uint32_t keysym = 0;
    bool operator==(const RegisteredShortcut&) const = default;
};

enum class ShortcutSlot { quick_capture = 0, click_through = 1, toggle_mode = 2 };

// The slots' keys in the pages' terms, in slot order (the settings keys without "shortcut").
inline constexpr std::string_view kShortcutSlotKeys[] = {"quickCapture", "clickThrough",
                                                         "toggleMode"};

// What is registered in each slot, indexed by ShortcutSlot.
using ShortcutSlots = std::array<std::optional<RegisteredShortcut>, 3>;

// What the last registration made of one slot, for the pages: the text it was given, whether
// it took, and why not when it did not.
struct ShortcutSlotStatus {
    std::string text;
    bool registered = false;
    std::string refusal;
    bool operator==(const ShortcutSlotStatus&) const = default;
};

// Indexed by ShortcutSlot; every slot unregistered and without a reason before the first try.
using ShortcutStatus = std::array<ShortcutSlotStatus, 3>;

// The window-side mutexes of the start-up, in its order; the tray keeps its own item handles
// (TrayMenuState, with the shell's parts).
struct WindowSideState {
    Guarded<bool> click_through{"click-through lock poisoned", false};
    Guarded<bool> presentation_dnd{"presentation dnd lock poisoned", false};
    Guarded<double> capsule_layout{"capsule layout lock poisoned", 0.0};
    Guarded<bool> capsule_collapsed{"capsule collapsed lock poisoned", false};
    Guarded<bool> passive_edge_peek{"passive edge peek lock poisoned", false};
    Guarded<std::optional<ReminderPopupPayload>> reminder_popup{"reminder popup lock poisoned"};
    Guarded<std::optional<CapsulePreviewPayload>> capsule_preview{"capsule preview lock poisoned"};
    Guarded<ShortcutSlots> shortcuts{"shortcut state lock poisoned"};
    Guarded<ShortcutStatus> shortcut_status{"shortcut state lock poisoned"};
};

}  // namespace orvane
