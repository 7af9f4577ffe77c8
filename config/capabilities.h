// Which of the shell's built-in operations ("plugin:module|operation") each window may call.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvane {

// The four windows of the application; all receive the same grant.
inline constexpr std::string_view kGrantedWindowPatterns[] = {"capsule-preview", "main",
                                                              "quick-capture", "reminder-popup"};

inline constexpr std::string_view kBuiltinPrefix = "plugin:";

// Where the calling page came from: only pages served from the packed assets are local.
enum class PageOrigin { Local, Remote };

// True for names of the shell's built-in operations; the application's own commands are plain
// snake_case names and are never checked.
bool is_builtin_operation(std::string_view name);

// The resolved grant: full operation names, sorted in byte order.
std::span<const std::string_view> granted_operations();

// A call of a built-in operation runs only when the grant holds its name, one of the grant's
// window patterns matches the caller's label and the page is local.
bool operation_allowed(std::string_view operation, std::string_view window_label,
                       PageOrigin origin);

// "Command {operation} not allowed by ACL".
std::string acl_refusal(std::string_view operation);

// Window-label patterns: `*` matches any run of characters, `?` any one; the rest exactly.
bool label_pattern_matches(std::string_view pattern, std::string_view label);

}  // namespace orvane
