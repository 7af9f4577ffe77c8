// The JSON forms of Task and Subtask, from their field tables.
#include "records/task.h"

#include "records/record_fields.h"

namespace orvane {

// Turns Task and Subtask into JSON text or nlohmann values and back by handing each call to the
// generic readers and writers of record_fields.h, which are chosen by record type. The serialize
// calls that take `out` append to it and leave earlier content in place, while the to_json calls
// return a fresh string. Failures of the readers come back in the Result. The default focus state
// is taken from a fresh Task, so the member initializer in the struct is its single source.
std::string default_focus_state() { return Task{}.focus_state; }

std::optional<std::size_t> task_field_visitor(std::string_view key) {
    return record_field_index<Task>(key);
}

Result<Task> deserialize_task(std::string_view text) { return read_json_document<Task>(text); }

Result<std::vector<Task>> deserialize_task_list(std::string_view text) {
    return read_json_document<std::vector<Task>>(text);
}

void serialize_task_json(const Task& task, std::string& out) {
    Codec<Task>::write_compact(out, task);
}

void serialize_task_pretty(const Task& task, std::string& out, int indent_level) {
    Codec<Task>::write_pretty(out, task, indent_level);
}

// An nlohmann object sorts its keys, so the declaration order kept by the compact and pretty forms
// is lost here.
nlohmann::json serialize_task_value(const Task& task) { return Codec<Task>::to_value(task); }

nlohmann::json serialize_task_list_value(const std::vector<Task>& tasks) {
    return Codec<std::vector<Task>>::to_value(tasks);
}

// Differs from task_list_to_json in key order: here `focusState` comes before `id`, although `id`
// is the first member.
void append_task_list_value_text(const std::vector<Task>& tasks, std::string& out) {
    append_value_text(out, tasks);
}

std::string task_to_json(const Task& task) { return to_compact_json(task); }

std::string task_list_to_json(const std::vector<Task>& tasks) { return to_compact_json(tasks); }

Result<Subtask> deserialize_subtask(std::string_view text) {
    return read_json_document<Subtask>(text);
}

void serialize_subtask_json(const Subtask& subtask, std::string& out) {
    Codec<Subtask>::write_compact(out, subtask);
}

void serialize_subtask_pretty(const Subtask& subtask, std::string& out, int indent_level) {
    Codec<Subtask>::write_pretty(out, subtask, indent_level);
}

nlohmann::json serialize_subtask_value(const Subtask& subtask) {
    return Codec<Subtask>::to_value(subtask);
}

nlohmann::json serialize_subtask_list_value(const std::vector<Subtask>& subtasks) {
    return Codec<std::vector<Subtask>>::to_value(subtasks);
}

std::string subtask_to_json(const Subtask& subtask) { return to_compact_json(subtask); }

}  // namespace orvane
