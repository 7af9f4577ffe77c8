// Types of the task operations that callers outside the store use: the task-list filter and the
// subtasks of many tasks grouped by task id.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/records.h"

namespace orvane {

// The filter of `Database::list_tasks`. Each text is trimmed; an absent or blank one sets no
// condition. The empty filter selects every task that is not deleted.
struct TaskFilter {
    std::optional<std::string> date = std::nullopt;      // scheduledDate equals it exactly
    std::optional<std::string> status = std::nullopt;    // status equals it, ignoring ASCII case
    std::optional<std::string> priority = std::nullopt;  // priority equals it, ignoring ASCII case
    std::optional<std::string> q = std::nullopt;  // the lower-cased title contains it, lower-cased
    bool include_deleted = false;
};

// Subtasks by task id, each list in the subtask order (sort order, then creation time). A task
// without subtasks has no entry.
struct SubtaskMap : std::map<std::string, std::vector<Subtask>, std::less<>> {
    // The subtasks of one task; an empty list when it has none.
    std::vector<Subtask> of(std::string_view task_id) const {
        auto found = find(task_id);
        return found == end() ? std::vector<Subtask>{} : found->second;
    }
    // The same, moved out of the map (for a caller that hands each task's list out once).
    std::vector<Subtask> take(std::string_view task_id) {
        auto found = find(task_id);
        return found == end() ? std::vector<Subtask>{} : std::move(found->second);
    }
};

// One task of a batch creation: its fields and its subtask titles.
struct TaskCreation {
    CreateTaskInput input;
    std::vector<std::string> subtask_titles;
};

// What a batch creation made: the created tasks in the order given and, when an item failed, that
// item's error. The tasks created before a failing item are kept; the items after it are not tried.
struct BatchCreation {
    std::vector<Task> created;
    std::optional<Error> failure;
};

// The titles trimmed of white space at both ends, blank ones dropped, in their order.
std::vector<std::string> collect_trimmed_subtask_titles(const std::vector<std::string>& titles);

}  // namespace orvane
