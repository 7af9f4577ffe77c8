// The reminder card window: placement tables, the preview's place beside the capsule, showing,
// hiding and the custom place after a drag.
#include "shell/reminder_popup_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/event_names.h"
#include "common/try.h"
#include "shell/capsule_geometry.h"
#include "shell/floating_window.h"

namespace orvane {

namespace {

constexpr double kCornerMargin = 20;   // from the left and right edges
constexpr double kTopOffset = 48;      // below the work area's top
constexpr double kBottomOffset = 78;   // the card's 54 and 24 of margin
constexpr double kMovedThreshold = 4;  // px a drag must go before it is a custom place

// Between `low` and the larger of `high` and `low`.
double hold(double value, double low, double high) {
    // When the area is too small and `high` falls below `low`, `low` wins, a case std::clamp does
    // not allow. With low 12 and high -60 each value gives 12.
    return std::min(std::max(value, low), std::max(high, low));
}

void emit_settings(const ReminderPopup& popup, const Settings& settings) {
    popup.emit_record(event_name::settings_updated, settings_to_json(settings));
}

}  // namespace

WindowDefinition reminder_popup_window_definition() {
    return floating_window_definition(kReminderPopupLabel, "reminder-popup", "青屿待办 · 提醒",
                                      kReminderPopupSize, TakesFocus::no);
}

// Starts from the top right corner, which stays the answer for an unrecognised setting and for
// "custom" with a coordinate missing.
LogicalPosition reminder_popup_position(const Settings& settings, const WorkArea& area) {
    const std::string& where = settings.reminder_position;
    LogicalPosition place{area.right() - kReminderPopupSize.width - kCornerMargin,
                          area.top() + kTopOffset};
    if (where == "custom" && settings.reminder_x && settings.reminder_y) {
        place = {static_cast<double>(*settings.reminder_x),
                 static_cast<double>(*settings.reminder_y)};
    } else if (where == "top-left") {
        place = {area.left() + kCornerMargin, area.top() + kTopOffset};
    } else if (where == "top-center") {
        place = {area.left() + (area.width - kReminderPopupSize.width) * 0.5,
                 area.top() + kTopOffset};
    } else if (where == "bottom-left") {
        place = {area.left() + kCornerMargin, area.bottom() - kBottomOffset};
    } else if (where == "bottom-right") {
        place = {area.right() - kReminderPopupSize.width - kCornerMargin,
                 area.bottom() - kBottomOffset};
    }
    // Custom coordinates pass through here too, so a place saved on a larger or since removed
    // monitor is brought into the given area.
    return clamp_to_work_area(place, kReminderPopupSize, area);
}

// Works out where the capsule stands, centres the card on it, then adjusts the place for the
// docked edge. The reminder_position setting plays no part here.
PreviewPlace reminder_preview_place(const Settings& settings, const WorkArea& area) {
    const LogicalSize capsule = capsule_size(settings.capsule_size);
    const LogicalPosition saved{
        settings.capsule_x ? static_cast<double>(*settings.capsule_x)
                           : area.right() - capsule.width - 24,
        settings.capsule_y ? static_cast<double>(*settings.capsule_y) : area.top() + 48};
    const LogicalPosition at = clamp_to_work_area(saved, capsule, area);
    // Half the size difference lines up the two centres; it is negative for a capsule narrower
    // than the card.
    const double px = at.x + (capsule.width - kReminderPopupSize.width) * 0.5;
    const double py = at.y + (capsule.height - kReminderPopupSize.height) * 0.5;
    const std::string& edge = settings.capsule_dock_edge;
    if (edge == "top") {
        return {{hold(px, area.left() + 12, area.right() - 360), area.top() + 28}, "top"};
    }
    const double side_y = hold(py, area.top() + 28, area.bottom() - 66);
    if (edge == "left") return {{area.left() + 2, side_y}, "left"};
    if (edge == "right") {
        // In an area narrower than 352 the right-hand place would fall left of the left-hand one,
        // so the latter is used.
        return {{std::max(area.right() - 350, area.left() + 2), side_y}, "right"};
    }
    return {clamp_to_work_area({px, py}, kReminderPopupSize, area), "none"};
}

Status show_reminder_popup_window(const ReminderPopup& popup, const Settings& settings,
                                  ReminderPopupPayload payload) {
    auto window = popup.desktop.window(kReminderPopupLabel);
    if (!window) {
        auto created = popup.desktop.create_window(reminder_popup_window_definition());
        if (!created) return fail("create reminder-popup window: " + created.error());
        window = std::move(*created);
        // The card's own drags become its custom place.
        window->set_event_handler([popup](const WindowEvent& event) {
            if (event.kind != WindowEventKind::Moved) return;
            // Stays true when the record is poisoned or empty, so a move that belongs to no known
            // card is not saved. The record's lock is released at the end of the next statement,
            // before the store is locked below; store_reminder_popup_position takes it again under
            // the store's lock.
            bool preview = true;
            if (auto shown = popup.shown.lock(); shown && **shown) preview = (**shown)->is_preview;
            if (preview) return;
            auto card = popup.desktop.window(kReminderPopupLabel);
            if (!card) return;
            // Moves of a hidden card, such as being placed before it is shown, are not the user's.
            if (auto visible = card->is_visible(); !visible || !*visible) return;
            DbState db = popup.db ? popup.db() : nullptr;
            if (!db) return;
            if (auto store = db->lock()) (void)store_reminder_popup_position(popup, **store);
        });
    }

    auto main = popup.desktop.window(kMainWindowLabel);
    // The card opens on the main window's monitor; its own is used only when there is no main
    // window.
    const WorkArea area = monitor_work_area(main ? *main : *window);
    LogicalPosition place;
    if (payload.is_preview) {
        PreviewPlace preview = reminder_preview_place(settings, area);
        place = preview.position;
        payload.dock_edge = std::move(preview.dock_edge);
    } else {
        place = reminder_popup_position(settings, area);
        payload.dock_edge.reset();
    }
    // Recorded before the window is placed, so that the move handler judges the resulting moves by
    // this payload's is_preview.
    if (auto shown = popup.shown.lock()) **shown = payload;

    (void)window->set_always_on_top(true);
    if (!payload.is_preview) (void)window->set_focusable(true);
    (void)window->set_ignore_cursor_events(payload.is_preview);
    (void)window->set_size(kReminderPopupSize);
    (void)window->set_position(place);
    if (payload.is_preview) {
        show_popup_window(*window);
    } else {
        (void)window->show();
    }
    // Once from the card's window and once from the application, as every listener expects.
    const std::string data = reminder_popup_payload_to_json(payload);
    popup.emit_record(event_name::reminder_popup_data, data);
    popup.emit_record(event_name::reminder_popup_data, data);
    return {};
}

// The record is cleared even if the window was never made. An empty record also makes the move
// handler ignore moves that arrive late.
void hide_reminder_popup(Desktop& desktop, Guarded<std::optional<ReminderPopupPayload>>& shown) {
    if (auto payload = shown.lock()) (*payload)->reset();
    if (auto window = desktop.window(kReminderPopupLabel)) (void)window->hide();
}

Result<Settings> store_reminder_popup_position(const ReminderPopup& popup, Database& db) {
    bool preview = false;
    if (auto shown = popup.shown.lock(); shown && **shown) preview = (**shown)->is_preview;
    if (preview) return db.get_settings();

    auto window = popup.desktop.window(kReminderPopupLabel);
    if (!window) return fail("reminder-popup window not found");
    ORVANE_TRY(settings, db.get_settings());
    double scale = window->scale_factor().value_or(1.0);
    // Written as a negation so that NaN falls back to 1 as well as zero and negative values.
    if (!(scale > 0)) scale = 1.0;
    const WorkArea area = monitor_work_area(*window);
    const LogicalPosition expected = reminder_popup_position(settings, area);
    auto outer = window->outer_position();
    if (!outer) return settings;
    // The outer position is in physical pixels and the settings hold logical ones: 300 at scale
    // 1.5 is stored as 200.
    const std::int32_t x = round_to_i32(outer->x / scale);
    const std::int32_t y = round_to_i32(outer->y / scale);
    // The application's own placing can arrive as a move just as a drag does. Being within 4 px of
    // the expected place on both axes counts as unmoved, so the chosen corner survives rounding; 5
    // px on one axis does not. Once the place is custom the distance no longer matters and the
    // position is saved regardless.
    const bool moved = std::abs(x - expected.x) > kMovedThreshold ||
                       std::abs(y - expected.y) > kMovedThreshold ||
                       settings.reminder_position == "custom";
    if (!moved) return settings;
    settings.reminder_position = "custom";
    settings.reminder_x = x;
    settings.reminder_y = y;
    ORVANE_TRY(saved, db.save_settings(std::move(settings)));
    emit_settings(popup, saved);
    return saved;
}

void reposition_reminder_popup(const ReminderPopup& popup, const Settings& settings) {
    auto window = popup.desktop.window(kReminderPopupLabel);
    if (!window) return;
    // A hidden card needs no move, since showing it computes the place anew.
    if (auto visible = window->is_visible(); !visible || !*visible) return;
    (void)window->set_position(reminder_popup_position(settings, monitor_work_area(*window)));
}

}  // namespace orvane
