// The field tables of every record: key, member and kind, in declaration order. The key order
// of the written forms and the element order of the array forms come from here; the defaults of
// defaulted keys are the members' initializers.
#pragma once

#include <string_view>
#include <tuple>

#include "records/ai_squad.h"
#include "records/api_bodies.h"
#include "records/export.h"
#include "records/popup.h"
#include "records/record_json.h"
#include "records/settings.h"
#include "records/snapshot.h"
#include "records/task.h"
#include "records/task_inputs.h"

namespace orvane {

// Writes the five words of the status as JSON strings; there is no reader.
template <>
struct Codec<AiSquadStatus> {
    // The word is quoted and escaped like a string member. As this codec has no read_text or
    // read_value, a record with a member of this type can be written, but using its reader does
    // not compile.
    static void write_compact(std::string& out, AiSquadStatus status) {
        append_json_string(out, ai_squad_status_word(status));
    }
    // The level is ignored, because a single word never breaks over lines.
    static void write_pretty(std::string& out, AiSquadStatus status, int) {
        write_compact(out, status);
    }
    static nlohmann::json to_value(AiSquadStatus status) {
        return std::string(ai_squad_status_word(status));
    }
    // Has to give the same text as to_value when dumped compactly; both start from the same status
    // word, so a change to one must be made in the other.
    static void write_value_text(std::string& out, AiSquadStatus status) {
        write_compact(out, status);
    }
};

// Six required keys: an object lacking one fails, for example with "missing field `taskId`", and
// an array needs six elements.
template <>
struct RecordSpec<Subtask> {
    // Used in error texts as "struct Subtask", both for a wrong kind of value and for an array of
    // the wrong length.
    static constexpr std::string_view name = "Subtask";
    // Each entry ties a JSON key to a member pointer, and the position counts: moving a line
    // changes the order of the written keys and the meaning of every array element after it. A
    // member without an entry is neither read nor written.
    static constexpr auto fields = std::tuple{
        field::required("id", &Subtask::id),
        field::required("taskId", &Subtask::task_id),
        field::required("title", &Subtask::title),
        field::required("completed", &Subtask::completed),
        field::required("sortOrder", &Subtask::sort_order),
        field::required("createdAt", &Subtask::created_at),
    };
};

// Of the 26 fields, the last one, subtasks, is required, so an array needs all 26 elements and the
// tail kinds help only the object form. With 4 elements, startAt falls back at index 4, then dueAt
// fails at index 5 with "invalid length 5, expected struct Task with 26 elements".
template <>
struct RecordSpec<Task> {
    static constexpr std::string_view name = "Task";
    // Absent optional keys read as none and are written back as null, so a record that was read
    // and written again shows keys its source did not have. Only focusState takes its member's
    // initializer when absent.
    static constexpr auto fields = std::tuple{
        field::required("id", &Task::id),
        field::required("title", &Task::title),
        field::required("priority", &Task::priority),
        field::optional("estimatedMin", &Task::estimated_min),
        field::optional_tail("startAt", &Task::start_at),
        field::optional("dueAt", &Task::due_at),
        field::optional_tail("notes", &Task::notes),
        field::required("scheduledDate", &Task::scheduled_date),
        field::optional_tail("recurrence", &Task::recurrence),
        field::required("status", &Task::status),
        field::required("isFocused", &Task::is_focused),
        field::optional("focusStartedAt", &Task::focus_started_at),
        field::defaulted("focusState", &Task::focus_state),
        field::optional_tail("attentionMessage", &Task::attention_message),
        field::optional_tail("sourceApp", &Task::source_app),
        field::optional_tail("sourceBundleId", &Task::source_bundle_id),
        field::optional_tail("sourceWindowTitle", &Task::source_window_title),
        field::optional_tail("sourcePid", &Task::source_pid),
        field::optional_tail("sourceCwd", &Task::source_cwd),
        field::required("actualSec", &Task::actual_sec),
        field::required("manualOrder", &Task::manual_order),
        field::required("createdAt", &Task::created_at),
        field::required("updatedAt", &Task::updated_at),
        field::optional("completedAt", &Task::completed_at),
        field::optional("deletedAt", &Task::deleted_at),
        field::required("subtasks", &Task::subtasks),
    };
};

// Both ends are required. The table checks presence and the kind of value only; it does not
// compare the two times.
template <>
struct RecordSpec<QuietTimeRange> {
    static constexpr std::string_view name = "QuietTimeRange";
    static constexpr auto fields = std::tuple{
        field::required("startTime", &QuietTimeRange::start_time),
        field::required("endTime", &QuietTimeRange::end_time),
    };
};

// The array form may have 7 or 8 elements, since only quietRanges, the last one, may be missing.
template <>
struct RecordSpec<PeriodicReminder> {
    static constexpr std::string_view name = "PeriodicReminder";
    // A default stands in for an absent key, not for a null: "quietRanges": null goes to the codec
    // of the member, which decides whether null is acceptable.
    static constexpr auto fields = std::tuple{
        field::required("id", &PeriodicReminder::id),
        field::required("title", &PeriodicReminder::title),
        field::required("intervalMin", &PeriodicReminder::interval_min),
        field::required("startTime", &PeriodicReminder::start_time),
        field::required("endTime", &PeriodicReminder::end_time),
        field::required("weekdaysOnly", &PeriodicReminder::weekdays_only),
        field::required("enabled", &PeriodicReminder::enabled),
        field::defaulted("quietRanges", &PeriodicReminder::quiet_ranges),
    };
};

// An object needs only the first eight keys, opacity to windowMode; the other 27 fall back to
// initializers or none. The array form is stricter, as panelX, panelY, capsuleX and capsuleY must
// have an element. It needs 20 elements, up to capsuleY, and an array of 8 fails at panelX with
// "invalid length 14".
template <>
struct RecordSpec<Settings> {
    static constexpr std::string_view name = "Settings";
    // A new setting should be defaulted or optional_tail and stand at the end, so that objects and
    // arrays written before it still read. The defaulted entries name no function, so changing an
    // initializer in Settings also changes what older data without that key reads as.
    static constexpr auto fields = std::tuple{
        field::required("opacity", &Settings::opacity),
        field::required("dailyCapacityMin", &Settings::daily_capacity_min),
        field::required("rolloverHour", &Settings::rollover_hour),
        field::required("sortMode", &Settings::sort_mode),
        field::required("showCapsuleTimer", &Settings::show_capsule_timer),
        field::required("soundEnabled", &Settings::sound_enabled),
        field::required("autostartEnabled", &Settings::autostart_enabled),
        field::required("windowMode", &Settings::window_mode),
        field::defaulted("periodicReminders", &Settings::periodic_reminders),
        field::defaulted("shortcutQuickCapture", &Settings::shortcut_quick_capture),
        field::defaulted("shortcutClickThrough", &Settings::shortcut_click_through),
        field::defaulted("shortcutToggleMode", &Settings::shortcut_toggle_mode),
        field::defaulted("remindersMuted", &Settings::reminders_muted),
        field::optional_tail("remindersMutedUntil", &Settings::reminders_muted_until),
        field::optional("panelX", &Settings::panel_x),
        field::optional("panelY", &Settings::panel_y),
        field::optional_tail("panelWidth", &Settings::panel_width),
        field::optional_tail("panelHeight", &Settings::panel_height),
        field::optional("capsuleX", &Settings::capsule_x),
        field::optional("capsuleY", &Settings::capsule_y),
        field::defaulted("capsuleOpacity", &Settings::capsule_opacity),
        field::defaulted("capsuleSize", &Settings::capsule_size),
        field::defaulted("capsuleShowOverFullscreen", &Settings::capsule_show_over_fullscreen),
        field::defaulted("capsuleAutoHide", &Settings::capsule_auto_hide),
        field::defaulted("capsuleEdgePeek", &Settings::capsule_edge_peek),
        field::defaulted("capsuleEdgePeekIntervalMin", &Settings::capsule_edge_peek_interval_min),
        field::defaulted("capsuleDockEdge", &Settings::capsule_dock_edge),
        field::defaulted("reminderPosition", &Settings::reminder_position),
        field::optional_tail("reminderX", &Settings::reminder_x),
        field::optional_tail("reminderY", &Settings::reminder_y),
        field::defaulted("language", &Settings::language),
        field::defaulted("aiApiEnabled", &Settings::ai_api_enabled),
        field::defaulted("aiApiPort", &Settings::ai_api_port),
        field::defaulted("aiApiToken", &Settings::ai_api_token),
        field::defaulted("autoCompleteOnSubtasksDone", &Settings::auto_complete_on_subtasks_done),
    };
};

// lastBackupAt may be absent or null in an object, and both read as none. In an array its place
// must be filled, because backupCount comes after it.
template <>
struct RecordSpec<DbStatus> {
    static constexpr std::string_view name = "DbStatus";
    static constexpr auto fields = std::tuple{
        field::required("dbOk", &DbStatus::db_ok),
        field::required("dbPath", &DbStatus::db_path),
        field::optional("lastBackupAt", &DbStatus::last_backup_at),
        field::required("backupCount", &DbStatus::backup_count),
    };
};

// All seven parts are required, so a partial snapshot is refused as a whole. The error names the
// first absent key in table order, not in the order of the input.
template <>
struct RecordSpec<Snapshot> {
    static constexpr std::string_view name = "Snapshot";
    static constexpr auto fields = std::tuple{
        field::required("logicalToday", &Snapshot::logical_today),
        field::required("todayTasks", &Snapshot::today_tasks),
        field::required("rolloverTasks", &Snapshot::rollover_tasks),
        field::required("upcomingTasks", &Snapshot::upcoming_tasks),
        field::required("todayFocusedSec", &Snapshot::today_focused_sec),
        field::required("settings", &Snapshot::settings),
        field::required("backupStatus", &Snapshot::backup_status),
    };
};

// An object needs title and scheduledDate. An array needs at least 7 elements, up to scheduledDate
// at index 6; recurrence and sourceApp may then be left off.
template <>
struct RecordSpec<CreateTaskInput> {
    static constexpr std::string_view name = "CreateTaskInput";
    static constexpr auto fields = std::tuple{
        field::required("title", &CreateTaskInput::title),
        field::optional("priority", &CreateTaskInput::priority),
        field::optional("estimatedMin", &CreateTaskInput::estimated_min),
        field::optional_tail("startAt", &CreateTaskInput::start_at),
        field::optional("dueAt", &CreateTaskInput::due_at),
        field::optional_tail("notes", &CreateTaskInput::notes),
        field::required("scheduledDate", &CreateTaskInput::scheduled_date),
        field::optional_tail("recurrence", &CreateTaskInput::recurrence),
        field::optional_tail("sourceApp", &CreateTaskInput::source_app),
    };
};

// Two kinds of absence meet here. For title, priority and scheduledDate a null reads the same as
// an absent key, while a clearable key tells the three cases apart: absent stays absent, null
// clears and a value sets.
template <>
struct RecordSpec<UpdateTaskInput> {
    static constexpr std::string_view name = "UpdateTaskInput";
    // The array form needs 8 elements, since scheduledDate at index 7 is optional without being a
    // tail; only recurrence may be missing. An element that is null clears a clearable field, so
    // an array cannot skip such a field in the middle.
    static constexpr auto fields = std::tuple{
        field::required("id", &UpdateTaskInput::id),
        field::optional("title", &UpdateTaskInput::title),
        field::optional("priority", &UpdateTaskInput::priority),
        field::clearable("estimatedMin", &UpdateTaskInput::estimated_min),
        field::clearable("startAt", &UpdateTaskInput::start_at),
        field::clearable("dueAt", &UpdateTaskInput::due_at),
        field::clearable("notes", &UpdateTaskInput::notes),
        field::optional("scheduledDate", &UpdateTaskInput::scheduled_date),
        field::clearable("recurrence", &UpdateTaskInput::recurrence),
    };
};

// Unlike CreateTaskInput, the object form needs only title; scheduledDate may be absent and then
// reads as none, which the user of the record has to handle.
template <>
struct RecordSpec<ApiCreateTaskRequest> {
    static constexpr std::string_view name = "ApiCreateTaskRequest";
    // An array needs 7 elements, with subtasks as the one that may be missing. An object without
    // subtasks gets the initializer of that member.
    static constexpr auto fields = std::tuple{
        field::required("title", &ApiCreateTaskRequest::title),
        field::optional("priority", &ApiCreateTaskRequest::priority),
        field::optional("estimatedMin", &ApiCreateTaskRequest::estimated_min),
        field::optional("startAt", &ApiCreateTaskRequest::start_at),
        field::optional("dueAt", &ApiCreateTaskRequest::due_at),
        field::optional("notes", &ApiCreateTaskRequest::notes),
        field::optional("scheduledDate", &ApiCreateTaskRequest::scheduled_date),
        field::defaulted("subtasks", &ApiCreateTaskRequest::subtasks),
    };
};

// No key is required, so {} reads as a body that sets and clears nothing. The table has no id, and
// a key "id" in the body is skipped like any undeclared key.
template <>
struct RecordSpec<ApiUpdateTaskBody> {
    static constexpr std::string_view name = "ApiUpdateTaskBody";
    // The array form needs all seven elements, because the last field, scheduledDate, is optional
    // and not a tail.
    static constexpr auto fields = std::tuple{
        field::optional("title", &ApiUpdateTaskBody::title),
        field::optional("priority", &ApiUpdateTaskBody::priority),
        field::clearable("estimatedMin", &ApiUpdateTaskBody::estimated_min),
        field::clearable("startAt", &ApiUpdateTaskBody::start_at),
        field::clearable("dueAt", &ApiUpdateTaskBody::due_at),
        field::clearable("notes", &ApiUpdateTaskBody::notes),
        field::optional("scheduledDate", &ApiUpdateTaskBody::scheduled_date),
    };
};

// {} and {"completed": null} both read as none, so the reader of the record cannot tell them
// apart. [] is refused with "invalid length 0, expected struct CompleteBody with 1 element".
template <>
struct RecordSpec<CompleteBody> {
    static constexpr std::string_view name = "CompleteBody";
    static constexpr auto fields =
        std::tuple{field::optional("completed", &CompleteBody::completed)};
};

// The codec demands the key mode but does not check its wording; which modes exist is decided by
// the user of the record.
template <>
struct RecordSpec<DeferBody> {
    static constexpr std::string_view name = "DeferBody";
    static constexpr auto fields = std::tuple{field::required("mode", &DeferBody::mode)};
};

// {"title": ...} and a one-element array both fill title. Its content is not checked here beyond
// what the codec of the member checks.
template <>
struct RecordSpec<AddSubtaskBody> {
    static constexpr std::string_view name = "AddSubtaskBody";
    static constexpr auto fields = std::tuple{field::required("title", &AddSubtaskBody::title)};
};

// Every key is optional, so even {} reads without error and no key can be relied on to be set. The
// array form needs all ten elements, with null for the ones that have no value.
template <>
struct RecordSpec<NotifyBody> {
    static constexpr std::string_view name = "NotifyBody";
    static constexpr auto fields = std::tuple{
        field::optional("taskId", &NotifyBody::task_id),
        field::optional("title", &NotifyBody::title),
        field::optional("state", &NotifyBody::state),
        field::optional("message", &NotifyBody::message),
        field::optional("autoFocus", &NotifyBody::auto_focus),
        field::optional("sourceApp", &NotifyBody::source_app),
        field::optional("sourceBundleId", &NotifyBody::source_bundle_id),
        field::optional("sourceWindowTitle", &NotifyBody::source_window_title),
        field::optional("sourcePid", &NotifyBody::source_pid),
        field::optional("sourceCwd", &NotifyBody::source_cwd),
    };
};

// Only sessionId and tool are required. All twelve fields after them are tails, so an array of any
// length from 2 to 14 is read.
template <>
struct RecordSpec<AiSquadEventInput> {
    static constexpr std::string_view name = "AiSquadEventInput";
    // Keep required fields ahead of the tails: a required field placed behind them would make
    // every shorter array fail.
    static constexpr auto fields = std::tuple{
        field::required("sessionId", &AiSquadEventInput::session_id),
        field::required("tool", &AiSquadEventInput::tool),
        field::optional_tail("repo", &AiSquadEventInput::repo),
        field::optional_tail("stage", &AiSquadEventInput::stage),
        field::optional_tail("status", &AiSquadEventInput::status),
        field::optional_tail("prompt", &AiSquadEventInput::prompt),
        field::optional_tail("errorMsg", &AiSquadEventInput::error_msg),
        field::optional_tail("boundTaskId", &AiSquadEventInput::bound_task_id),
        field::optional_tail("toolCalls", &AiSquadEventInput::tool_calls),
        field::optional_tail("sourceApp", &AiSquadEventInput::source_app),
        field::optional_tail("sourceBundleId", &AiSquadEventInput::source_bundle_id),
        field::optional_tail("sourceWindowTitle", &AiSquadEventInput::source_window_title),
        field::optional_tail("sourcePid", &AiSquadEventInput::source_pid),
        field::optional_tail("sourceCwd", &AiSquadEventInput::source_cwd),
    };
};

// {} gives a record with all five members none, and writing that record gives all five keys with
// null.
template <>
struct RecordSpec<SourceMetadata> {
    static constexpr std::string_view name = "SourceMetadata";
    static constexpr auto fields = std::tuple{
        field::optional("sourceApp", &SourceMetadata::source_app),
        field::optional("sourceBundleId", &SourceMetadata::source_bundle_id),
        field::optional("sourceWindowTitle", &SourceMetadata::source_window_title),
        field::optional("sourcePid", &SourceMetadata::source_pid),
        field::optional("sourceCwd", &SourceMetadata::source_cwd),
    };
};

// This is stricter than AiSquadEventInput: repo, stage, status and toolCalls are required here,
// while prompt, errorMsg and boundTaskId may be none and are then written as null.
template <>
struct RecordSpec<AiSquadSession> {
    static constexpr std::string_view name = "AiSquadSession";
    static constexpr auto fields = std::tuple{
        field::required("sessionId", &AiSquadSession::session_id),
        field::required("tool", &AiSquadSession::tool),
        field::required("repo", &AiSquadSession::repo),
        field::required("stage", &AiSquadSession::stage),
        field::required("status", &AiSquadSession::status),
        field::optional("prompt", &AiSquadSession::prompt),
        field::optional("errorMsg", &AiSquadSession::error_msg),
        field::optional("boundTaskId", &AiSquadSession::bound_task_id),
        field::required("startedAt", &AiSquadSession::started_at),
        field::required("updatedAt", &AiSquadSession::updated_at),
        field::required("elapsedSecs", &AiSquadSession::elapsed_secs),
        field::required("promoted", &AiSquadSession::promoted),
        field::required("toolCalls", &AiSquadSession::tool_calls),
        field::required("source", &AiSquadSession::source),
    };
};

// The two counts are stored members of their own; the codec neither derives them from sessions nor
// compares them with its length.
template <>
struct RecordSpec<AiSquadList> {
    static constexpr std::string_view name = "AiSquadList";
    static constexpr auto fields = std::tuple{
        field::required("sessions", &AiSquadList::sessions),
        field::required("filteredShortChatCount", &AiSquadList::filtered_short_chat_count),
        field::required("totalTracked", &AiSquadList::total_tracked),
    };
};

// Every key is required, so the two flags are always spelled out: an absent installed or connected
// is an error, not false.
template <>
struct RecordSpec<AiIntegrationStatus> {
    static constexpr std::string_view name = "AiIntegrationStatus";
    static constexpr auto fields = std::tuple{
        field::required("id", &AiIntegrationStatus::id),
        field::required("tool", &AiIntegrationStatus::tool),
        field::required("name", &AiIntegrationStatus::name),
        field::required("configPath", &AiIntegrationStatus::config_path),
        field::required("integrationMode", &AiIntegrationStatus::integration_mode),
        field::required("installed", &AiIntegrationStatus::installed),
        field::required("connected", &AiIntegrationStatus::connected),
    };
};

// startError is the one key that may be absent. It is still written in each case, as null when
// there is none, so a consumer can rely on all eleven keys.
template <>
struct RecordSpec<AiIntegrationInfo> {
    static constexpr std::string_view name = "AiIntegrationInfo";
    static constexpr auto fields = std::tuple{
        field::required("enabled", &AiIntegrationInfo::enabled),
        field::required("running", &AiIntegrationInfo::running),
        field::required("host", &AiIntegrationInfo::host),
        field::required("port", &AiIntegrationInfo::port),
        field::required("baseUrl", &AiIntegrationInfo::base_url),
        field::required("token", &AiIntegrationInfo::token),
        field::required("binaryPath", &AiIntegrationInfo::binary_path),
        field::required("mcpConfigJson", &AiIntegrationInfo::mcp_config_json),
        field::required("cliExample", &AiIntegrationInfo::cli_example),
        field::required("curlExample", &AiIntegrationInfo::curl_example),
        field::optional("startError", &AiIntegrationInfo::start_error),
    };
};

// isPreview is required even though the member starts as false, because a required kind never uses
// the initializer. An array of 6 elements is read with dockEdge none; one of 5 fails at isPreview
// with "invalid length 5".
template <>
struct RecordSpec<ReminderPopupPayload> {
    static constexpr std::string_view name = "ReminderPopupPayload";
    static constexpr auto fields = std::tuple{
        field::required("kind", &ReminderPopupPayload::kind),
        field::required("id", &ReminderPopupPayload::id),
        field::required("title", &ReminderPopupPayload::title),
        field::required("subtitle", &ReminderPopupPayload::subtitle),
        field::optional("taskId", &ReminderPopupPayload::task_id),
        field::required("isPreview", &ReminderPopupPayload::is_preview),
        field::optional_tail("dockEdge", &ReminderPopupPayload::dock_edge),
    };
};

// An integer opacity such as 1 is read as 1.0, but runId is an unsigned 64-bit integer and refuses
// both -1 and 1.0. The initializer of opacity is not used for an absent key, which is an error.
template <>
struct RecordSpec<CapsulePreviewPayload> {
    static constexpr std::string_view name = "CapsulePreviewPayload";
    // A non-finite opacity is written as null, and that null is refused when the payload is read
    // back, as opacity is neither optional nor defaulted.
    static constexpr auto fields = std::tuple{
        field::required("kind", &CapsulePreviewPayload::kind),
        field::required("capsuleSize", &CapsulePreviewPayload::capsule_size),
        field::required("dockEdge", &CapsulePreviewPayload::dock_edge),
        field::required("opacity", &CapsulePreviewPayload::opacity),
        field::optional("locale", &CapsulePreviewPayload::locale),
        field::required("runId", &CapsulePreviewPayload::run_id),
    };
};

// Repeats the kind, id, taskId and isPreview keys of ReminderPopupPayload, so an action can be
// matched to its popup by the same names.
template <>
struct RecordSpec<ReminderPopupAction> {
    static constexpr std::string_view name = "ReminderPopupAction";
    static constexpr auto fields = std::tuple{
        field::required("action", &ReminderPopupAction::action),
        field::required("kind", &ReminderPopupAction::kind),
        field::required("id", &ReminderPopupAction::id),
        field::optional("taskId", &ReminderPopupAction::task_id),
        field::required("isPreview", &ReminderPopupAction::is_preview),
    };
};

// All four parts must be present, and version gets no comparison here; a caller that supports only
// some versions has to check it after reading.
template <>
struct RecordSpec<ExportPayload> {
    static constexpr std::string_view name = "ExportPayload";
    static constexpr auto fields = std::tuple{
        field::required("version", &ExportPayload::version),
        field::required("exportedAt", &ExportPayload::exported_at),
        field::required("settings", &ExportPayload::settings),
        field::required("tasks", &ExportPayload::tasks),
    };
};

// All five keys are required, so a file that lacks one is refused instead of being read with an
// empty host or a zero port.
template <>
struct RecordSpec<ApiDiscoveryFile> {
    static constexpr std::string_view name = "ApiDiscoveryFile";
    static constexpr auto fields = std::tuple{
        field::required("host", &ApiDiscoveryFile::host),
        field::required("port", &ApiDiscoveryFile::port),
        field::required("token", &ApiDiscoveryFile::token),
        field::required("pid", &ApiDiscoveryFile::pid),
        field::required("version", &ApiDiscoveryFile::version),
    };
};

}  // namespace orvane
