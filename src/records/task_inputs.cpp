// Reading the inputs of task creation and editing from a command's parsed argument.
#include "records/task_inputs.h"

#include "records/record_fields.h"

namespace orvane {

// Looks up field numbers and reads the two task inputs from values that are already parsed. All
// readers of one type make the same read_json_value call, which picks the object or array form
// from the value itself. The visit_map and visit_seq names therefore enforce no shape: an array
// given to a visit_map reader is read as an array.
std::optional<std::size_t> create_task_input_field_visitor(std::string_view key) {
    return record_field_index<CreateTaskInput>(key);
}

// Numbers belong to one record type: `title` comes first in CreateTaskInput but second here, after
// `id`.
std::optional<std::size_t> update_task_input_field_visitor(std::string_view key) {
    return record_field_index<UpdateTaskInput>(key);
}

Result<CreateTaskInput> create_task_input_from_value(const nlohmann::json& value) {
    return read_json_value<CreateTaskInput>(value);
}

Result<CreateTaskInput> create_task_input_visit_map_value(const nlohmann::json& object) {
    return read_json_value<CreateTaskInput>(object);
}

Result<CreateTaskInput> create_task_input_visit_seq(const nlohmann::json& array) {
    return read_json_value<CreateTaskInput>(array);
}

Result<UpdateTaskInput> update_task_input_from_value(const nlohmann::json& value) {
    return read_json_value<UpdateTaskInput>(value);
}

Result<UpdateTaskInput> update_task_input_visit_map_value(const nlohmann::json& object) {
    return read_json_value<UpdateTaskInput>(object);
}

Result<UpdateTaskInput> update_task_input_visit_seq(const nlohmann::json& array) {
    return read_json_value<UpdateTaskInput>(array);
}

}  // namespace orvane
