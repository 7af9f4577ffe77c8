// The main window's features: its panel and capsule shapes, the saving of its place and size,
// the capsule's layout, collapse into an edge, passive peek and docking, click-through, the
// capsule preview window and sub-windows. Window work runs on the main loop; the calls given the
// store run there with the DbState lock held, and take the window-state locks one at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "platform/desktop.h"
#include "records/popup.h"
#include "records/settings.h"
#include "state/db_state.h"
#include "state/window_features.h"
#include "state/window_state.h"

namespace orvane {

// Moves of the main window that the application makes itself are stamped here, so the move
// handler does not take them for the user's (milliseconds since the Unix epoch).
struct MoveBookkeeping {
    std::atomic<std::uint64_t> ignore_until{0};
    std::atomic<std::uint64_t> last_move{0};  // the last move that counted; 0 until one did
    std::atomic<std::uint64_t> generation{0};
};

// A window-state lock found poisoned reads as its initial value and is left as it is.
template <typename T>
T read_state(Guarded<T>& state, T initial) {
    auto lock = state.lock();
    return lock ? **lock : initial;
}
template <typename T>
void write_state(Guarded<T>& state, T value) {
    if (auto lock = state.lock()) **lock = value;
}

// How long after the last move of a drag its place is saved.
inline constexpr std::chrono::milliseconds kMoveSaveDelay{220};

class MainWindowFeatures final : public WindowFeatures {
  public:
    // All references must outlive this object.
    MainWindowFeatures(Desktop& desktop, WindowSideState& state,
                       std::shared_ptr<const Clock> clock = system_clock());
    MainWindowFeatures(const MainWindowFeatures&) = delete;
    MainWindowFeatures& operator=(const MainWindowFeatures&) = delete;

    // ---- WindowFeatures ----
    Result<std::string> apply_window_mode(Database& db, std::string_view mode) override;
    Status save_main_window_geometry(Database& db, std::string_view mode) override;
    void main_view_drawn(std::string_view mode) override;
    Result<bool> set_click_through(bool enabled) override;
    void show_main_window(Focus focus) override;
    void hide_capsule_preview() override;
    void hide_reminder_popup() override;
    void hide_quick_capture() override;
    Status toggle_quick_capture_window() override;

    // ---- the panel ----
    // Under the DbState lock: forgets the panel's saved size, gives a panel window its default
    // size inside the work area, sends "settings-updated"; answers the saved settings.
    Result<Settings> restore_default_panel_size(Database& db) override;

    // ---- the capsule (under the DbState lock; outside capsule mode they change nothing) ----
    // Room above and below the capsule for the page's strips and panels: answers "top" or
    // "bottom", the side the room above went to.
    Result<std::string> apply_capsule_layout(Database& db, double top_extra,
                                             double bottom_extra) override;
    // Into the nearest edge as a small tab, or back out (passively peeking: neither focusable
    // nor taking the mouse, with room below for the peek's card). Answers the collapsed state.
    Result<bool> apply_capsule_collapsed(Database& db, bool collapsed, bool passive_peek) override;
    // Docks the capsule to an edge within reach and saves its place; answers the settings.
    Result<Settings> snap_capsule_to_dock(Database& db) override;

    // ---- the preview window and sub-windows (off the main loop; they wait for it) ----
    Result<CapsulePreviewPayload> show_capsule_preview_window(
        const Settings& settings, CapsulePreviewPayload payload) override;
    std::optional<CapsulePreviewPayload> capsule_preview() const;
    Status open_sub_window(const std::string& label, const std::string& route,
                           const std::string& title, std::optional<double> width,
                           std::optional<double> height) override;

    // ---- the main window's events ----
    // Installs the handler of moves (saved 220 ms after the last one), close and focus loss
    // (saved at once) on the main window; `db` gives DbState once the store is open.
    void install_main_window_events(std::function<DbState()> db,
                                    std::function<void()> on_destroyed = {}) override;
    void on_main_window_event(const WindowEvent& event);

    const MoveBookkeeping& moves() const { return m_moves; }

  private:
    std::uint64_t now_ms() const;
    void ignore_moves_for(std::chrono::milliseconds span);
    void apply_passive_peek_flags(Window& window, bool on);
    void save_after_move(std::uint64_t generation);
    void save_with_stored_mode();
    void emit_settings(const Settings& saved);
    enum class Announce { no, yes };
    void save_geometry(Database& db, std::string_view mode, Announce announce);

    Desktop& m_desktop;
    WindowSideState& m_state;
    std::shared_ptr<const Clock> m_clock;
    MoveBookkeeping m_moves;
    // The mode whose drawn view the held main window waits for; none while it waits for none.
    std::mutex m_view_mutex;
    std::optional<std::string> m_view_awaited;
    std::function<DbState()> m_db;
    std::function<void()> m_on_destroyed;
    // Held for as long as these features live; delayed saves check it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// The geometry keys the native side owns: a settings record coming from a page keeps the stored
// values of these, since the page's copy may be older than the window's last move.
void keep_native_window_keys(Settings& incoming, const Settings& stored);

}  // namespace orvane
