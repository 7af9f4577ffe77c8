// The request bodies of the local HTTP API, read from JSON text; never written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "records/clearable.h"

namespace orvane {

// POST /api/v1/tasks, and each element of a batch.
struct ApiCreateTaskRequest {
    std::string title;
    std::optional<std::string> priority;
    std::optional<std::int64_t> estimated_min;
    std::optional<std::string> start_at;
    std::optional<std::string> due_at;
    std::optional<std::string> notes;
    std::optional<std::string> scheduled_date;
    std::vector<std::string> subtasks;  // subtask titles; empty when the key is absent

    bool operator==(const ApiCreateTaskRequest&) const = default;
};

// POST /api/v1/tasks/batch: a bare array of requests, or {"tasks": [...]}.
struct BatchCreateRequest {
    enum class Shape { wrapped, list };
    Shape shape = Shape::list;
    std::vector<ApiCreateTaskRequest> tasks;

    bool operator==(const BatchCreateRequest&) const = default;
};

// PATCH /api/v1/tasks/{id}: no key required.
struct ApiUpdateTaskBody {
    std::optional<std::string> title;
    std::optional<std::string> priority;
    Clearable<std::int64_t> estimated_min;
    Clearable<std::string> start_at;
    Clearable<std::string> due_at;
    Clearable<std::string> notes;
    std::optional<std::string> scheduled_date;

    bool operator==(const ApiUpdateTaskBody&) const = default;
};

// POST /api/v1/tasks/{id}/complete: none acts as true.
struct CompleteBody {
    std::optional<bool> completed;

    bool operator==(const CompleteBody&) const = default;
};

// POST /api/v1/tasks/{id}/defer.
struct DeferBody {
    std::string mode;

    bool operator==(const DeferBody&) const = default;
};

// POST /api/v1/tasks/{id}/subtasks.
struct AddSubtaskBody {
    std::string title;

    bool operator==(const AddSubtaskBody&) const = default;
};

// POST /api/v1/focus/notify and /api/v1/tasks/{id}/notify: no key required.
struct NotifyBody {
    std::optional<std::string> task_id;
    std::optional<std::string> title;
    std::optional<std::string> state;
    std::optional<std::string> message;
    std::optional<bool> auto_focus;
    std::optional<std::string> source_app;
    std::optional<std::string> source_bundle_id;
    std::optional<std::string> source_window_title;
    std::optional<std::int64_t> source_pid;
    std::optional<std::string> source_cwd;

    bool operator==(const NotifyBody&) const = default;
};

// Each reads one whole JSON document (object or array form); errors carry a position.
Result<ApiCreateTaskRequest> deserialize_api_create_task_request(std::string_view text);
// Syntax faults keep their own positioned text; any fault of shape or content gives
// "data did not match any variant of untagged enum BatchCreateRequest".
Result<BatchCreateRequest> deserialize_batch_create_request(std::string_view text);
Result<ApiUpdateTaskBody> deserialize_api_update_task_body(std::string_view text);
Result<CompleteBody> deserialize_complete_body(std::string_view text);
Result<DeferBody> deserialize_defer_body(std::string_view text);
Result<AddSubtaskBody> deserialize_add_subtask_body(std::string_view text);
Result<NotifyBody> deserialize_notify_body(std::string_view text);

}  // namespace orvane
