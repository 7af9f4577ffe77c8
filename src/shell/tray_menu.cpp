// The tray's construction, its retitling and its click handlers.
#include "shell/tray_menu.h"

#include <utility>

#include "common/event_names.h"
#include "common/try.h"
#include "config/main_window.h"
#include "shell/global_shortcuts.h"
#include "shell/presentation.h"
#include "shell/quit.h"
#include "shell/tray_texts.h"

namespace orvane {

namespace {

// Settings read under DbState, the lock released at once; none when they cannot be read.
std::optional<Settings> read_settings(const ShellContext& context) {
    std::optional<Settings> read;
    with_locked_store(context, [&](Database& db) {
        if (auto settings = db.get_settings()) read = std::move(*settings);
    });
    return read;
}

// Whether the main window is visible; none when it is missing or the query fails.
std::optional<bool> main_window_visibility(const ShellContext& context) {
    auto main = context.desktop.window(kMainWindowLabel);
    if (!main) return std::nullopt;
    auto visible = main->is_visible();
    if (!visible) return std::nullopt;
    return *visible;
}

// Applies `mode` under the DbState lock; skipped when there is no store or its lock is poisoned.
void apply_mode_under_lock(const ShellContext& context, std::string_view mode) {
    with_locked_store(context,
                      [&](Database& db) { (void)context.windows.apply_window_mode(db, mode); });
}

// The quick-capture item names its shortcut only while that very combination is registered:
// one that the system refused (the window manager holds Alt+Space under openbox), or a stored
// text that was never registered, would be a key that does nothing. Without a kept status the
// stored text is shown.
std::string quick_capture_item_text(const ShellContext& context, std::string_view shortcut,
                                    UiLanguage language) {
    if (context.shortcut_status != nullptr) {
        ShortcutSlotStatus slot;  // unregistered when the status cannot be read
        if (auto status = context.shortcut_status->lock()) {
            slot = (**status)[static_cast<std::size_t>(ShortcutSlot::quick_capture)];
        }
        auto shown = parse_shortcut(shortcut, "");
        auto held = parse_shortcut(slot.text, "");
        if (!slot.registered || !shown || !held || *shown != *held) {
            return quick_capture_menu_text("", language);
        }
    }
    return quick_capture_menu_text(shortcut, language);
}

void on_primary_window_action(const ShellContext& context) {
    const bool dnd = presentation_dnd_on(context);
    if (main_window_visibility(context) == true && !dnd) {
        if (auto mode = switch_window_mode(context, false)) {
            refresh_tray_menu(context, *mode, false, std::nullopt);
        }
        return;
    }
    leave_presentation_dnd(context);
    apply_mode_under_lock(context, "panel");
    show_and_focus_main(context);
    refresh_tray_menu(context, std::string("panel"), false, std::nullopt);
}

void on_presentation_dnd_item(const ShellContext& context) {
    // A poisoned state stays as it is and counts as having been on: the item turns it off.
    bool enabled = false;
    if (auto state = context.presentation_dnd.lock()) {
        **state = !**state;
        enabled = **state;
    }
    if (enabled) {
        hide_all_windows_for_dnd(context);
    } else {
        show_and_focus_main(context);
    }
    context.events.emit(event_name::presentation_dnd_changed, enabled);
    refresh_tray_menu(context, std::nullopt, enabled, std::nullopt);
}

}  // namespace

Status setup_tray(const std::shared_ptr<ShellContext>& context,
                  const std::shared_ptr<TrayBackend>& backend, const Settings& settings) {
    const UiLanguage language = resolve_ui_language(settings.language, context->env);
    auto item = [&](std::string_view id, const std::string& text,
                    TrayItemKind kind) -> Result<std::shared_ptr<TrayMenuItem>> {
        auto made = backend->create_item(id, text, kind);
        if (!made) {
            return fail((kind == TrayItemKind::separator ? "tray sep: " : "tray item: ") +
                        made.error());
        }
        return made;
    };

    ORVANE_TRY(primary, item("primary_window_action",
                             primary_window_action_text(
                                 primary_action_for_mode(settings.window_mode), language),
                             TrayItemKind::text));
    ORVANE_TRY(quick_capture,
               item("quick_capture",
                    quick_capture_item_text(*context, settings.shortcut_quick_capture, language),
                    TrayItemKind::text));
    ORVANE_TRY(first_separator, item("", "", TrayItemKind::separator));
    ORVANE_TRY(dnd, item("presentation_dnd", presentation_dnd_text(language), TrayItemKind::check));
    ORVANE_TRY(second_separator, item("", "", TrayItemKind::separator));
    ORVANE_TRY(quit, item("quit", quit_text(language), TrayItemKind::text));

    // Kept before the menu and the icon exist, so a refresh after a failed build still finds
    // (and harmlessly retitles) the items.
    if (auto state = context->tray_menu.lock()) {
        **state = TrayMenuHandles{primary, quick_capture, dnd, quit, backend};
    }

    if (auto menu = backend->create_menu(
            {primary, quick_capture, first_separator, dnd, second_separator, quit});
        !menu) {
        return fail("tray menu: " + menu.error());
    }

    TrayIconDefinition definition;
    definition.id = std::string(kTrayIconId);
    definition.tooltip = std::string(kTrayTooltip);
    definition.menu_on_left_click = false;
    definition.on_menu_item = [context](std::string_view id) {
        tray_menu_event_handler(*context, id);
    };
    definition.on_icon_event = [context](TrayIconEvent event) {
        tray_icon_event_handler(*context, event);
    };
    if (auto built = backend->build_icon(std::move(definition)); !built) {
        return fail("build tray: " + built.error());
    }
    return {};
}

void refresh_tray_menu(const ShellContext& context, std::optional<std::string> mode,
                       std::optional<bool> dnd, std::optional<std::string> shortcut) {
    // One lock at a time: DbState, then do-not-disturb, then the window, then the tray.
    const std::optional<Settings> settings = read_settings(context);
    const std::string shown_mode =
        mode ? *mode : (settings ? settings->window_mode : std::string("panel"));
    const UiLanguage language =
        settings ? resolve_ui_language(settings->language, context.env) : UiLanguage::chinese;
    const bool dnd_on = dnd ? *dnd : presentation_dnd_on(context);
    // A missing window or a failed query counts as visible here.
    const bool hidden = main_window_visibility(context) == false;

    const PrimaryWindowAction action = (hidden || dnd_on) ? PrimaryWindowAction::open_main_panel
                                                          : primary_action_for_mode(shown_mode);
    if (!shortcut && settings) shortcut = settings->shortcut_quick_capture;
    const std::optional<std::string> quick_capture =
        shortcut ? std::optional(quick_capture_item_text(context, *shortcut, language))
                 : std::nullopt;

    auto state = context.tray_menu.lock();
    if (!state || !**state) return;
    const TrayMenuHandles& items = ***state;
    items.primary_window_action->set_text(primary_window_action_text(action, language));
    items.presentation_dnd->set_text(presentation_dnd_text(language));
    items.presentation_dnd->set_checked(dnd_on);
    items.quit->set_text(quit_text(language));
    if (quick_capture) items.quick_capture->set_text(*quick_capture);
}

void tray_menu_event_handler(const ShellContext& context, std::string_view item_id) {
    if (item_id == "quit") {
        quit_app(context);
    } else if (item_id == "quick_capture") {
        spawn_window_work(
            context, [](WindowFeatures& windows) { (void)windows.toggle_quick_capture_window(); });
    } else if (item_id == "presentation_dnd") {
        on_presentation_dnd_item(context);
    } else if (item_id == "primary_window_action") {
        on_primary_window_action(context);
    }
}

void tray_icon_event_handler(const ShellContext& context, TrayIconEvent event) {
    if (event != TrayIconEvent::left_click_up) return;
    if (!context.desktop.window(kMainWindowLabel)) return;
    leave_presentation_dnd(context);
    // A visible window keeps its mode and only comes to the front.
    if (main_window_visibility(context) != true) apply_mode_under_lock(context, "panel");
    show_and_focus_main(context);
    refresh_tray_menu(context, std::nullopt, false, std::nullopt);
}

}  // namespace orvane
