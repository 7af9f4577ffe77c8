// The main window's two shapes, the saving of its place and size, and its events.
#include <cmath>

#include "common/event_names.h"
#include "common/try.h"
#include "config/main_window.h"
#include "platform/work_area.h"
#include "shell/capsule_geometry.h"
#include "shell/main_window_features.h"

namespace orvane {
namespace {

constexpr std::chrono::milliseconds kShapeChangeIgnore{260};
constexpr std::chrono::milliseconds kRedockIgnore{240};
// How long a window that took the other shape waits, empty, for its page to draw the new view
// before it shows whatever the page has: long enough for a page on a busy machine, short enough
// that a page that hangs leaves no empty window for long.
constexpr std::chrono::milliseconds kViewHoldLimit{1500};

// A panel smaller than this when it is left keeps its old saved size (its place still counts).
constexpr double kSmallestSavedPanelWidth = 420;
constexpr double kSmallestSavedPanelHeight = 520;

}  // namespace

MainWindowFeatures::MainWindowFeatures(Desktop& desktop, WindowSideState& state,
                                       std::shared_ptr<const Clock> clock)
    : m_desktop(desktop), m_state(state), m_clock(std::move(clock)) {}

std::uint64_t MainWindowFeatures::now_ms() const {
    auto since_epoch = m_clock->now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

void MainWindowFeatures::ignore_moves_for(std::chrono::milliseconds span) {
    const std::uint64_t now = now_ms();
    const auto add = static_cast<std::uint64_t>(span.count());
    // Saturates at the largest instant.
    m_moves.ignore_until = now > UINT64_MAX - add ? UINT64_MAX : now + add;
}

void MainWindowFeatures::emit_settings(const Settings& saved) {
    m_desktop.emit_text(event_name::settings_updated, settings_to_json(saved));
}

Result<std::string> MainWindowFeatures::apply_window_mode(Database& db, std::string_view mode) {
    auto main = m_desktop.window(kMainWindowLabel);
    if (!main) return fail("main window not found");
    auto settings = db.get_settings();
    if (!settings) return fail(settings.error());
    if (mode != settings->window_mode) {
        // Keep the place of the shape being left. The pages reload the whole record on
        // "window-mode-changed", so neither save here announces itself.
        save_geometry(db, settings->window_mode, Announce::no);
        settings = db.get_settings();
        if (!settings) return fail(settings.error());
    }

    if (auto layout = m_state.capsule_layout.lock()) **layout = 0;
    if (auto collapsed = m_state.capsule_collapsed.lock()) **collapsed = false;
    apply_passive_peek_flags(*main, false);

    const bool capsule = mode == "capsule";
    const std::string applied = capsule ? "capsule" : "panel";
    // The stored mode already right needs no save: a store that refuses writes (read-only, full
    // disk) then still gets its window shown at start-up.
    Result<Settings> saved = std::move(settings);
    const bool switching = saved->window_mode != applied;
    if (switching) {
        saved->window_mode = applied;
        saved = db.save_settings(std::move(*saved));
        if (!saved) return fail(saved.error());
        // The page shows the view of the stored mode: until it has drawn the other one for the
        // new shape, the window shows none, rather than the old view squeezed or stretched
        // into it.
        {
            std::lock_guard<std::mutex> guard(m_view_mutex);
            m_view_awaited = applied;
        }
        (void)main->hold_view(kViewHoldLimit);
    }

    LogicalSize size;
    if (capsule) {
        (void)main->set_resizable(false);
        (void)main->set_min_size(std::nullopt);
        (void)main->set_max_size(std::nullopt);
        size = capsule_size(saved->capsule_size);
    } else {
        (void)main->set_resizable(true);
        (void)main->set_min_size(kPanelMinSize);
        (void)main->set_max_size(kPanelMaxSize);
        auto side = [](const std::optional<std::uint32_t>& v) -> std::optional<double> {
            if (!v) return std::nullopt;
            return static_cast<double>(*v);
        };
        size = panel_size(side(saved->panel_width), side(saved->panel_height));
    }
    if (auto sized = main->set_size(size); !sized) {
        // No shape taken, no event sent: the page keeps its view, and the window shows it.
        if (switching) main_view_drawn(applied);
        return fail("set_size: " + sized.error());
    }

    const WorkArea area = monitor_work_area(*main);
    LogicalPosition position;
    if (capsule) {
        LogicalPosition place{area.left() + 48, area.bottom() - size.height - 36};
        if (saved->capsule_x && saved->capsule_y) {
            place = {static_cast<double>(*saved->capsule_x),
                     static_cast<double>(*saved->capsule_y)};
        }
        position = capsule_window_position(place, size, parse_dock_edge(saved->capsule_dock_edge),
                                           0, area);
    } else {
        LogicalPosition place = default_panel_position(size, area);
        if (saved->panel_x && saved->panel_y) {
            place = {static_cast<double>(*saved->panel_x), static_cast<double>(*saved->panel_y)};
        }
        position = clamp_to_work_area(place, size, area);
    }

    ignore_moves_for(kShapeChangeIgnore);
    (void)main->set_position(position);
    (void)main->show();
    apply_tool_window_style(*main, capsule);
    m_desktop.emit(event_name::window_mode_changed, saved->window_mode);
    return saved->window_mode;
}

void MainWindowFeatures::main_view_drawn(std::string_view mode) {
    {
        std::lock_guard<std::mutex> guard(m_view_mutex);
        if (m_view_awaited != mode) return;
        m_view_awaited.reset();
    }
    if (auto main = m_desktop.window(kMainWindowLabel)) (void)main->release_view();
}

void MainWindowFeatures::show_main_window(Focus focus) {
    auto main = m_desktop.window(kMainWindowLabel);
    if (!main) return;
    // The window comes back where it was; a window manager that places it anew as it maps it
    // (or a move of another window it reports) does not make that place the user's.
    ignore_moves_for(kShapeChangeIgnore);
    (void)main->show();
    if (focus == Focus::take) (void)main->set_focus();
}

Result<Settings> MainWindowFeatures::restore_default_panel_size(Database& db) {
    ORVANE_TRY(settings, db.get_settings());
    settings.panel_width.reset();
    settings.panel_height.reset();
    ORVANE_TRY(saved, db.save_settings(std::move(settings)));

    if (auto main = m_desktop.window(kMainWindowLabel); main && saved.window_mode == "panel") {
        (void)main->set_size(kPanelDefaultSize);
        // No ignore stamp: the move this makes is saved as a normal one.
        if (auto outer = main->outer_position()) {
            const double s = main->scale_factor().value_or(1.0);
            const WorkArea area = monitor_work_area(*main);
            (void)main->set_position(
                clamp_to_work_area({outer->x / s, outer->y / s}, kPanelDefaultSize, area));
        }
    }
    emit_settings(saved);
    return saved;
}

Status MainWindowFeatures::save_main_window_geometry(Database& db, std::string_view mode) {
    save_geometry(db, mode, Announce::yes);
    return {};
}

void MainWindowFeatures::save_geometry(Database& db, std::string_view mode, Announce announce) {
    const bool capsule = mode == "capsule";
    // A collapsed capsule is a tab: its place is not the capsule's.
    if (capsule && read_state(m_state.capsule_collapsed, false)) return;
    auto main = m_desktop.window(kMainWindowLabel);
    if (!main) return;

    const double s = main->scale_factor().value_or(1.0);
    const double top_extra = capsule ? read_state(m_state.capsule_layout, 0.0) : 0.0;
    std::optional<std::pair<std::int32_t, std::int32_t>> position;
    if (auto outer = main->outer_position()) {
        position = {round_to_i32(outer->x / s), round_to_i32(outer->y / s + top_extra)};
    }
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
    if (auto inner = main->inner_size()) {
        const double w = std::round(inner->width / s);
        const double h = std::round(inner->height / s);
        if (w >= kSmallestSavedPanelWidth && h >= kSmallestSavedPanelHeight) {
            size = {
                static_cast<std::uint32_t>(std::clamp(w, kPanelMinSize.width, kPanelMaxSize.width)),
                static_cast<std::uint32_t>(
                    std::clamp(h, kPanelMinSize.height, kPanelMaxSize.height))};
        }
    }

    auto settings = db.get_settings();
    if (!settings) return;
    if (!capsule) {
        if (position) std::tie(settings->panel_x, settings->panel_y) = *position;
        if (size) std::tie(settings->panel_width, settings->panel_height) = *size;
    } else if (position) {
        const LogicalSize cs = capsule_size(settings->capsule_size);
        const WorkArea area = monitor_work_area(*main);
        const double x = position->first;
        const double y = position->second;
        DockedPosition docked = capsule_dock_position({x, y}, cs, area);
        if (docked.edge == DockEdge::none) {
            // Dropped past an edge (the window manager lets a window leave the screen), the
            // capsule is held inside it, within reach of that edge: it docks there, as the next
            // save of the same place would, instead of sitting flush with the edge undocked.
            const DockedPosition held = capsule_dock_position({docked.x, docked.y}, cs, area);
            if (held.edge != DockEdge::none) docked = held;
        }
        const std::string old_edge = settings->capsule_dock_edge;
        settings->capsule_dock_edge = std::string(dock_edge_text(docked.edge));
        settings->capsule_x = round_to_i32(docked.x);
        settings->capsule_y = round_to_i32(docked.y);
        if (std::abs(docked.x - x) > 1 || std::abs(docked.y - y) > 1) {
            // The window keeps its room above the capsule.
            ignore_moves_for(kRedockIgnore);
            (void)main->set_position({docked.x, docked.y - top_extra});
        }
        if (settings->capsule_dock_edge != old_edge) {
            m_desktop.emit(event_name::capsule_dock_changed, settings->capsule_dock_edge);
        }
    }
    // Every save of the window's keys tells the pages, whose copy of the record is otherwise
    // older than the window's place.
    auto saved = db.save_settings(std::move(*settings));
    if (saved && announce == Announce::yes) emit_settings(*saved);
}

void MainWindowFeatures::install_main_window_events(std::function<DbState()> db,
                                                    std::function<void()> on_destroyed) {
    m_db = std::move(db);
    m_on_destroyed = std::move(on_destroyed);
    if (auto main = m_desktop.window(kMainWindowLabel)) {
        // The window may outlive these features: its handler then does nothing.
        std::weak_ptr<const bool> alive = m_alive;
        main->set_event_handler([this, alive](const WindowEvent& event) {
            if (alive.lock()) on_main_window_event(event);
        });
    }
}

void MainWindowFeatures::on_main_window_event(const WindowEvent& event) {
    switch (event.kind) {
        case WindowEventKind::Moved: {
            const std::uint64_t now = now_ms();
            if (now <= m_moves.ignore_until) break;  // the application's own move
            m_moves.last_move = now;
            const std::uint64_t generation = ++m_moves.generation;
            // A timer that fires after these features are gone finds its token expired.
            std::weak_ptr<const bool> alive = m_alive;
            m_desktop.post_delayed(kMoveSaveDelay, [this, alive, generation] {
                if (alive.lock()) save_after_move(generation);
            });
            break;
        }
        case WindowEventKind::CloseRequested:
        case WindowEventKind::Unfocused:
            save_with_stored_mode();
            break;
        case WindowEventKind::Destroyed:
            if (m_on_destroyed) m_on_destroyed();
            break;
        default:
            break;
    }
}

void MainWindowFeatures::save_after_move(std::uint64_t generation) {
    // A later move has its own save coming.
    if (m_moves.generation != generation) return;
    save_with_stored_mode();
}

void MainWindowFeatures::save_with_stored_mode() {
    DbState db = m_db ? m_db() : nullptr;
    if (!db) return;
    auto store = db->lock();
    if (!store) return;
    auto settings = (*store)->get_settings();
    if (settings) (void)save_main_window_geometry(**store, settings->window_mode);
}

void keep_native_window_keys(Settings& incoming, const Settings& stored) {
    incoming.window_mode = stored.window_mode;
    incoming.panel_x = stored.panel_x;
    incoming.panel_y = stored.panel_y;
    incoming.panel_width = stored.panel_width;
    incoming.panel_height = stored.panel_height;
    incoming.capsule_x = stored.capsule_x;
    incoming.capsule_y = stored.capsule_y;
    incoming.capsule_dock_edge = stored.capsule_dock_edge;
}

}  // namespace orvane
