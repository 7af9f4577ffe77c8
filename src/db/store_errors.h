// The store's refusals whose exact texts the pages show and match (their preview store gives
// the same ones), named once. The list is written into the pages' contract file.
#pragma once

#include <string_view>

namespace orvane::store_error {

inline constexpr std::string_view empty_title = "任务标题不能为空";
inline constexpr std::string_view empty_subtask_title = "子任务标题不能为空";
inline constexpr std::string_view focus_limit_reached =
    "最多同时专注 4 项任务，请先移出或完成其中一项";
inline constexpr std::string_view only_pending_focus = "仅待办任务可进入专注";
inline constexpr std::string_view only_pending_focus_state = "仅待办任务可更新专注状态";

struct Named {
    std::string_view name;  // camelCase, as the contract file names it
    std::string_view text;
};

inline constexpr Named kMatchedByPages[] = {
    {"emptyTitle", empty_title},
    {"emptySubtaskTitle", empty_subtask_title},
    {"focusLimitReached", focus_limit_reached},
    {"onlyPendingFocus", only_pending_focus},
    {"onlyPendingFocusState", only_pending_focus_state},
};

}  // namespace orvane::store_error
