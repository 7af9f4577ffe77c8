// The grant of built-in shell operations to the application's windows, and its check.
#include "config/capabilities.h"

#include <algorithm>

namespace orvane {
namespace {

// Sorted in byte order; a test keeps it so (the lookup is a binary search).
constexpr std::string_view kGranted[] = {
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|shell_version",
    "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:autostart|disable",
    "plugin:autostart|enable",
    "plugin:autostart|is_enabled",
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:notification|batch",
    "plugin:notification|cancel",
    "plugin:notification|check_permissions",
    "plugin:notification|create_channel",
    "plugin:notification|delete_channel",
    "plugin:notification|get_active",
    "plugin:notification|get_pending",
    "plugin:notification|is_permission_granted",
    "plugin:notification|list_channels",
    "plugin:notification|notify",
    "plugin:notification|permission_state",
    "plugin:notification|register_action_types",
    "plugin:notification|register_listener",
    "plugin:notification|remove_active",
    "plugin:notification|remove_listener",
    "plugin:notification|request_permission",
    "plugin:notification|show",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:path|resolve_external_bin",
    "plugin:resources|close",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_templated",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_native_icon",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_show_menu_on_right_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:tray|show_menu",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|hide",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|set_focus",
    "plugin:window|set_ignore_cursor_events",
    "plugin:window|set_max_size",
    "plugin:window|set_min_size",
    "plugin:window|set_position",
    "plugin:window|set_resizable",
    "plugin:window|set_size",
    "plugin:window|show",
    "plugin:window|start_dragging",
    "plugin:window|theme",
    "plugin:window|title",
};

}  // namespace

// Tests the prefix alone, case-sensitively; a true result does not mean that the operation exists
// or is granted.
bool is_builtin_operation(std::string_view name) { return name.starts_with(kBuiltinPrefix); }

// A view of the static array, valid for the whole run; nothing is copied.
std::span<const std::string_view> granted_operations() { return kGranted; }

// Walks both texts with one index each and remembers just the latest star, so a mismatch goes back
// to that star and no further. "a*c" against "abcc": 'a' matches, the star first takes nothing,
// 'b' is not 'c' so it takes "b", 'c' then matches too early with one 'c' left, so it takes "bc"
// and the last 'c' ends both texts.
bool label_pattern_matches(std::string_view pattern, std::string_view label) {
    // Iterative glob with single-star backtracking: linear in practice, never recursive.
    std::size_t p = 0, l = 0, star = std::string_view::npos, resume = 0;
    while (l < label.size()) {
        // "?" uses up exactly one byte, so a label character of several UTF-8 bytes needs several
        // of them.
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
            ++p;
            ++l;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Keeps the star's place and steps past it; the star starts out covering no
            // characters.
            star = p++;
            // The label index where the text after the star is tried first; it moves forward with
            // each retry.
            resume = l;
        } else if (star != std::string_view::npos) {
            // Retry with the star one character longer: the pattern goes back to just after the
            // star, the label to the next starting point. As resume grows each time, the loop must
            // end.
            p = star + 1;
            l = ++resume;
        } else {
            // A mismatch with no star behind it cannot be mended by a retry.
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The label is used up here, so the pattern must be too, apart from trailing stars: "main*"
    // matches "main", but "main" does not match "mai". An empty label matches an empty pattern or
    // one made of stars.
    return p == pattern.size();
}

// All three checks must pass. Each granted name begins with "plugin:", so an application command
// is refused here; callers need is_builtin_operation first to tell the two kinds apart.
bool operation_allowed(std::string_view operation, std::string_view window_label,
                       PageOrigin origin) {
    // A remote page is refused whatever the operation or label.
    if (origin != PageOrigin::Local) return false;
    // Whole names are compared: "plugin:resources|close" is granted, "plugin:window|close" is not.
    // An entry placed out of order in kGranted could be missed and so refused.
    if (!std::binary_search(std::begin(kGranted), std::end(kGranted), operation)) return false;
    // The present patterns hold no wildcards, so a label must equal one of them; "main2" or an
    // empty label is refused.
    return std::any_of(
        std::begin(kGrantedWindowPatterns), std::end(kGrantedWindowPatterns),
        [&](std::string_view pattern) { return label_pattern_matches(pattern, window_label); });
}

// The text is the same whichever check failed, and the name goes in unchanged.
std::string acl_refusal(std::string_view operation) {
    return "Command " + std::string(operation) + " not allowed by ACL";
}

}  // namespace orvane
