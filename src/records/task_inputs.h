// The inputs of the native commands `create_task` and `update_task`, read from the parsed
// argument `input` (object or array form); they are never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "records/clearable.h"

namespace orvane {

struct CreateTaskInput {
    std::string title;
    std::optional<std::string> priority;
    std::optional<std::int64_t> estimated_min;
    std::optional<std::string> start_at;
    std::optional<std::string> due_at;
    std::optional<std::string> notes;
    std::string scheduled_date;
    std::optional<std::string> recurrence;
    std::optional<std::string> source_app;

    bool operator==(const CreateTaskInput&) const = default;
};

// Optional fields: none (absent or null) keeps the stored value. Clearable fields: absent keeps,
// null clears, a value sets (an empty text is a value).
struct UpdateTaskInput {
    std::string id;
    std::optional<std::string> title;
    std::optional<std::string> priority;
    Clearable<std::int64_t> estimated_min;
    Clearable<std::string> start_at;
    Clearable<std::string> due_at;
    Clearable<std::string> notes;
    std::optional<std::string> scheduled_date;
    Clearable<std::string> recurrence;

    bool operator==(const UpdateTaskInput&) const = default;
};

std::optional<std::size_t> create_task_input_field_visitor(std::string_view key);
std::optional<std::size_t> update_task_input_field_visitor(std::string_view key);

// An object by the object form, an array by the array form, anything else fails with
// "invalid type: {}, expected struct CreateTaskInput" (UpdateTaskInput alike).
Result<CreateTaskInput> create_task_input_from_value(const nlohmann::json& value);
Result<CreateTaskInput> create_task_input_visit_map_value(const nlohmann::json& object);
Result<CreateTaskInput> create_task_input_visit_seq(const nlohmann::json& array);
Result<UpdateTaskInput> update_task_input_from_value(const nlohmann::json& value);
Result<UpdateTaskInput> update_task_input_visit_map_value(const nlohmann::json& object);
Result<UpdateTaskInput> update_task_input_visit_seq(const nlohmann::json& array);

}  // namespace orvane
