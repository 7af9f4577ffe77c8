// System-wide keyboard shortcuts: the accelerator texts of the settings read into modifiers and
// a key, and the service that grabs them for this application while other windows have the
// keyboard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvane {

// Modifier bits of an accelerator.
namespace modifier {
inline constexpr std::uint32_t shift = 1u << 0;
inline constexpr std::uint32_t control = 1u << 1;
inline constexpr std::uint32_t alt = 1u << 2;
inline constexpr std::uint32_t super = 1u << 3;
}  // namespace modifier

// One key combination: modifier bits and the X keysym of the key at its unshifted level (lower
// case for letters). Two texts that name the same combination parse to equal accelerators.
struct Accelerator {
    std::uint32_t modifiers = 0;
    std::uint32_t keysym = 0;
    bool operator==(const Accelerator&) const = default;
};

// Reads "Alt+Space", "control + shift + KeyK", "Super+F5", "L": tokens split at "+" and trimmed,
// names matched without regard to case, modifiers first and exactly one key last. The errors
// name what is wrong: an empty token, a key it does not know, or a text that is not modifiers
// followed by one key.
Result<Accelerator> parse_accelerator(std::string_view text);

// The accelerator in the form the settings use ("Control+Alt+KeyK", "Alt+Space").
std::string accelerator_text(const Accelerator& accelerator);

enum class ShortcutKeyState { pressed, released };

struct ShortcutPress {
    Accelerator accelerator;
    ShortcutKeyState state = ShortcutKeyState::pressed;
    // The key event's server time (0 when unknown). A window brought forward for the press is
    // presented with it, so focus-stealing prevention lets it through.
    std::uint32_t time = 0;
};

// Called on the main thread for every press of a registered combination, and for its release
// where the window system reports one.
using ShortcutHandler = std::function<void(const ShortcutPress&)>;

// The grabs this application holds. Any thread.
class GlobalShortcuts {
  public:
    virtual ~GlobalShortcuts() = default;
    // Grabs the combination; fails with a text when the system or another application holds
    // it, or when the keyboard has no key for it. Registering a held combination again is a
    // no-op.
    virtual Status register_shortcut(const Accelerator& accelerator) = 0;
    // Releases every combination this application holds.
    virtual void unregister_all() = 0;
};

}  // namespace orvane
