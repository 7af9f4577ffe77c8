// The window-side shared state objects, created once by `run` and kept for the whole run.
// Each lock can be poisoned; users say what they do then (commands fail, handlers skip).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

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

// The tray's four menu items, filled in when the tray is built; none while there is no tray.
struct TrayMenuItems {
    void* window_mode_item = nullptr;
    void* quick_capture_item = nullptr;
    void* presentation_dnd_item = nullptr;
    void* quit_item = nullptr;
};

enum class ShortcutSlot { quick_capture = 0, click_through = 1, toggle_mode = 2 };

// Every mutex of the table in the order the start-up registers them.
struct WindowSideState {
    Guarded<bool> click_through{"click-through lock poisoned", false};
    Guarded<bool> presentation_dnd{"presentation dnd lock poisoned", false};
    Guarded<std::optional<TrayMenuItems>> tray_menu{"tray lock poisoned"};
    Guarded<double> capsule_layout{"capsule layout lock poisoned", 0.0};
    Guarded<bool> capsule_collapsed{"capsule collapsed lock poisoned", false};
    Guarded<bool> passive_edge_peek{"passive edge peek lock poisoned", false};
    Guarded<std::optional<ReminderPopupPayload>> reminder_popup{"reminder popup lock poisoned"};
    Guarded<std::optional<CapsulePreviewPayload>> capsule_preview{"capsule preview lock poisoned"};
    Guarded<std::array<std::optional<RegisteredShortcut>, 3>> shortcuts{
        "shortcut state lock poisoned"};
};

// Set once at exit; the away watcher reads it around each sleep.
using AwayWatcherStop = std::shared_ptr<std::atomic<bool>>;

}  // namespace orvane
