// Task and Subtask: one task of the plan with its checklist, and their JSON forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvane {

// One checklist item of a task. All six keys are required.
struct Subtask {
    std::string id;
    std::string task_id;
    std::string title;
    bool completed = false;
    std::int64_t sort_order = 0;
    std::string created_at;

    bool operator==(const Subtask&) const = default;
};

// One task as stored and as sent outward. Key order of the written forms is the member order.
// Readers test no domain: any text and any 64-bit integer pass unchanged.
struct Task {
    std::string id;
    std::string title;
    std::string priority;
    std::optional<std::int64_t> estimated_min;
    std::optional<std::string> start_at;
    std::optional<std::string> due_at;
    std::optional<std::string> notes;
    std::string scheduled_date;
    std::optional<std::string> recurrence;
    std::string status;
    bool is_focused = false;
    // Set while a focus period runs; none while out of focus or paused.
    std::optional<std::string> focus_started_at;
    std::string focus_state = "focusing";
    std::optional<std::string> attention_message;
    std::optional<std::string> source_app;
    std::optional<std::string> source_bundle_id;
    std::optional<std::string> source_window_title;
    std::optional<std::int64_t> source_pid;
    std::optional<std::string> source_cwd;
    std::int64_t actual_sec = 0;
    std::int64_t manual_order = 0;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> completed_at;
    std::optional<std::string> deleted_at;
    std::vector<Subtask> subtasks;

    bool operator==(const Task&) const = default;
};

// ---- Task ----

// The default of an absent `focusState`: "focusing".
std::string default_focus_state();
// The field number (0..25, declaration order) that a key names; none for undeclared keys.
std::optional<std::size_t> task_field_visitor(std::string_view key);

// One whole JSON document holding a Task (object or array form); errors carry a position.
Result<Task> deserialize_task(std::string_view text);
// One whole JSON document holding an array of tasks.
Result<std::vector<Task>> deserialize_task_list(std::string_view text);

// Compact form appended to `out`, keys in declaration order.
void serialize_task_json(const Task& task, std::string& out);
// Pretty form appended to `out`, the record standing at `indent_level` (two spaces a level).
void serialize_task_pretty(const Task& task, std::string& out, int indent_level = 0);
// Value form: an object of 26 members (keys print in byte order).
nlohmann::json serialize_task_value(const Task& task);
nlohmann::json serialize_task_list_value(const std::vector<Task>& tasks);
// The value form of a list written out compactly without building it: the same bytes as
// `write_json_compact(serialize_task_list_value(tasks))`, appended to `out`.
void append_task_list_value_text(const std::vector<Task>& tasks, std::string& out);
// Command result body: the compact text of one task, and of a list of tasks.
std::string task_to_json(const Task& task);
std::string task_list_to_json(const std::vector<Task>& tasks);

// ---- Subtask ----

Result<Subtask> deserialize_subtask(std::string_view text);
void serialize_subtask_json(const Subtask& subtask, std::string& out);
void serialize_subtask_pretty(const Subtask& subtask, std::string& out, int indent_level = 0);
nlohmann::json serialize_subtask_value(const Subtask& subtask);
nlohmann::json serialize_subtask_list_value(const std::vector<Subtask>& subtasks);
std::string subtask_to_json(const Subtask& subtask);

}  // namespace orvane
