// Reading the request bodies of the local API from JSON text.
#include "records/api_bodies.h"

#include "common/try.h"
#include "records/record_fields.h"

namespace orvane {

namespace {

constexpr std::string_view kNoBatchShape =
    "data did not match any variant of untagged enum BatchCreateRequest";

using TaskRequests = std::vector<ApiCreateTaskRequest>;

// The two shapes over the text of one well-formed value: {"tasks": [...]} (other keys skipped,
// a second "tasks" refused) or a bare array. Any failure means "no shape".
std::optional<BatchCreateRequest> read_batch_shape(std::string_view value_text) {
    JsonTextReader reader(value_text);
    BatchCreateRequest request;
    const auto next = reader.peek_after_whitespace();
    if (next && *next == '[') {
        request.shape = BatchCreateRequest::Shape::list;
        if (!Codec<TaskRequests>::read_text(reader, request.tasks)) return std::nullopt;
        return request;
    }
    if (!next || *next != '{' || !reader.enter_level()) return std::nullopt;
    reader.eat();
    request.shape = BatchCreateRequest::Shape::wrapped;
    bool first = true;
    bool found = false;
    while (true) {
        auto key = reader.next_key(first);
        if (!key) return std::nullopt;
        if (!*key) break;
        if (!reader.expect_colon()) return std::nullopt;
        if (**key != "tasks") {
            if (!reader.skip_value()) return std::nullopt;
            continue;
        }
        if (found || !Codec<TaskRequests>::read_text(reader, request.tasks)) return std::nullopt;
        found = true;
    }
    if (!found) return std::nullopt;
    return request;
}

}  // namespace

Result<ApiCreateTaskRequest> deserialize_api_create_task_request(std::string_view text) {
    return read_json_document<ApiCreateTaskRequest>(text);
}

// The whole body is first checked as one value (syntax and nesting, every level counted, also
// under undeclared keys); only then are the shapes tried, and trailing text is judged last.
Result<BatchCreateRequest> deserialize_batch_create_request(std::string_view text) {
    JsonTextReader whole(text);
    ORVANE_TRY_STATUS(whole.check_value());
    auto request = read_batch_shape(text.substr(0, whole.offset()));
    if (!request) return fail(std::string(kNoBatchShape));
    ORVANE_TRY_STATUS(whole.finish());
    return std::move(*request);
}

Result<ApiUpdateTaskBody> deserialize_api_update_task_body(std::string_view text) {
    return read_json_document<ApiUpdateTaskBody>(text);
}

Result<CompleteBody> deserialize_complete_body(std::string_view text) {
    return read_json_document<CompleteBody>(text);
}

Result<DeferBody> deserialize_defer_body(std::string_view text) {
    return read_json_document<DeferBody>(text);
}

Result<AddSubtaskBody> deserialize_add_subtask_body(std::string_view text) {
    return read_json_document<AddSubtaskBody>(text);
}

Result<NotifyBody> deserialize_notify_body(std::string_view text) {
    return read_json_document<NotifyBody>(text);
}

}  // namespace orvane
