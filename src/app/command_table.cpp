// The native command table. Each row decodes its page arguments in the listed order (given
// state first), runs its body and writes the result; the bodies live with their subsystems.
#include "app/command_table.h"

#include <functional>
#include <system_error>
#include <utility>

#include "ai_service/ai_integration.h"
#include "ai_service/ai_squad_store.h"
#include "api_server/api_server_state.h"
#include "api_server/integration_commands.h"
#include "app/app_events.h"
#include "app/lifecycle.h"
#include "app/settings_commands.h"
#include "app/shell_parts.h"
#include "app/task_commands.h"
#include "app/window_commands.h"
#include "records/records.h"
#include "shell/presentation.h"
#include "shell/quit.h"

namespace orvane {

// Ends the enclosing body with the error of `expr`, else binds its value to `name`.
#define ORVANE_TRY(name, expr)                                         \
    auto name##_result = (expr);                                       \
    if (!name##_result) return fail(std::move(name##_result).error()); \
    [[maybe_unused]] auto name = std::move(*name##_result)

const CommandInfo kCommandTable[53] = {
    // Task panel
    {"get_snapshot", CommandRuns::main_thread},
    {"create_task", CommandRuns::main_thread},
    {"update_task", CommandRuns::main_thread},
    {"toggle_complete", CommandRuns::main_thread},
    {"set_task_completed", CommandRuns::main_thread},
    {"toggle_focus", CommandRuns::main_thread},
    {"stop_focus", CommandRuns::main_thread},
    {"set_focus_state", CommandRuns::main_thread},
    {"soft_delete_task", CommandRuns::main_thread},
    {"restore_task", CommandRuns::main_thread},
    {"defer_task", CommandRuns::main_thread},
    {"rollover_tasks", CommandRuns::main_thread},
    {"reorder_tasks", CommandRuns::main_thread},
    {"add_subtask", CommandRuns::main_thread},
    {"toggle_subtask", CommandRuns::main_thread},
    {"delete_subtask", CommandRuns::main_thread},
    {"reorder_subtasks", CommandRuns::main_thread},
    {"jump_to_source_window", CommandRuns::task},
    // Shell
    {"quit_app", CommandRuns::main_thread},
    {"set_presentation_dnd", CommandRuns::main_thread},
    // Window modes and time capsule
    {"set_window_mode", CommandRuns::main_thread},
    {"reset_panel_size", CommandRuns::main_thread},
    {"set_capsule_layout", CommandRuns::main_thread},
    {"finish_capsule_drag", CommandRuns::main_thread},
    {"set_capsule_collapsed", CommandRuns::main_thread},
    {"set_click_through", CommandRuns::main_thread},
    {"show_capsule_preview", CommandRuns::task},
    {"get_capsule_preview", CommandRuns::main_thread},
    {"hide_capsule_preview", CommandRuns::main_thread},
    {"open_sub_window", CommandRuns::task},
    // Quick capture and reminders
    {"toggle_quick_capture", CommandRuns::task},
    {"hide_quick_capture", CommandRuns::main_thread},
    {"set_quick_capture_expanded", CommandRuns::main_thread},
    {"read_clipboard_text", CommandRuns::task},
    {"show_reminder_popup", CommandRuns::task},
    {"get_reminder_popup", CommandRuns::main_thread},
    {"hide_reminder_popup", CommandRuns::main_thread},
    {"save_reminder_popup_position", CommandRuns::main_thread},
    {"handle_reminder_popup_action", CommandRuns::main_thread},
    // Settings and shortcuts
    {"get_settings", CommandRuns::main_thread},
    {"save_settings", CommandRuns::main_thread},
    {"update_shortcuts", CommandRuns::main_thread},
    // History, export, import and sharing
    {"list_recent_tasks", CommandRuns::main_thread},
    {"open_external_url", CommandRuns::main_thread},
    {"export_to_file", CommandRuns::task},
    {"save_share_image", CommandRuns::task},
    {"import_from_file", CommandRuns::task},
    // Local API and AI squad
    {"get_ai_integration_info", CommandRuns::main_thread},
    {"regenerate_ai_api_token", CommandRuns::main_thread},
    {"detect_local_ai_tools", CommandRuns::main_thread},
    {"list_ai_squad_sessions", CommandRuns::main_thread},
    {"upsert_ai_squad_event", CommandRuns::main_thread},
    {"dismiss_ai_squad_session", CommandRuns::main_thread},
};

std::string command_not_available(std::string_view command) {
    return "command " + std::string(command) + " is not available yet";
}

namespace {

using Body = std::function<CommandResult(AppContext&, const CommandCall&, const CommandArgs&)>;

CommandRuns runs_of(std::string_view name) {
    for (const CommandInfo& info : kCommandTable) {
        if (info.name == name) return info.runs;
    }
    return CommandRuns::main_thread;
}

// ---- Result writers: records keep their declared key order ----

template <typename T, typename Writer>
CommandResult written_by(const Result<T>& value, Writer&& write) {
    if (!value) return fail(value.error());
    return CommandValue::from_text(write(*value));
}
CommandResult written(const Result<Task>& task) { return written_by(task, task_to_json); }
CommandResult written(const Result<Subtask>& subtask) {
    return written_by(subtask, subtask_to_json);
}
CommandResult written(const Result<Snapshot>& snapshot) {
    return written_by(snapshot, snapshot_to_json);
}
CommandResult written(const Result<Settings>& settings) {
    return written_by(settings, settings_to_json);
}
CommandResult written(const Result<std::vector<Task>>& tasks) {
    return written_by(tasks, task_list_to_json);
}
CommandResult written(const Status& status) {
    if (!status) return fail(status.error());
    return CommandValue(nullptr);
}

// ---- Given state ----

Result<std::shared_ptr<ApiServerState>> api_state_for(const AppContext& app,
                                                      std::string_view parameter,
                                                      std::string_view command) {
    auto state = app.api_server.get();
    if (!state || *state == nullptr) return fail(state_not_managed(parameter, command));
    return *state;
}

Result<CreateTaskInput> read_create_input(const nlohmann::json& value) {
    return create_task_input_from_value(value);
}
Result<UpdateTaskInput> read_update_input(const nlohmann::json& value) {
    return update_task_input_from_value(value);
}
Result<Settings> read_settings(const nlohmann::json& value) { return settings_from_value(value); }
Result<CapsulePreviewPayload> read_capsule_preview(const nlohmann::json& value) {
    return capsule_preview_payload_from_value(value);
}
Result<ReminderPopupPayload> read_reminder_popup(const nlohmann::json& value) {
    return reminder_popup_payload_from_value(value);
}
Result<AiSquadEventInput> read_ai_squad_event(const nlohmann::json& value) {
    return ai_squad_event_input_from_value(value);
}

// ---- Rows ----

// The rows whose one page argument is the task's `id`.
template <typename Operation>
Body by_task_id(Operation operation) {
    return [operation](AppContext& app, const CommandCall& call,
                       const CommandArgs& args) -> CommandResult {
        ORVANE_TRY(db, app.db_for(call.name));
        ORVANE_TRY(id, args.text("id"));
        return written(operation(*app.events, *db, id));
    };
}

struct Row {
    std::string_view name;
    Body body;
};

std::vector<Row> rows() {
    namespace tc = task_commands;
    std::vector<Row> table;
    auto row = [&table](std::string_view name, Body body) {
        table.push_back(Row{name, std::move(body)});
    };

    // Task panel.
    row("get_snapshot",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(logical_today, args.text("logicalToday"));
            return written(tc::get_snapshot(*db, logical_today));
        });
    row("create_task",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(input, args.record<CreateTaskInput>("input", read_create_input));
            return written(tc::create_task(*app.events, *db, input));
        });
    row("update_task",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(input, args.record<UpdateTaskInput>("input", read_update_input));
            return written(tc::update_task(*app.events, *db, input));
        });
    row("toggle_complete", by_task_id(tc::toggle_complete));
    row("set_task_completed",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(id, args.text("id"));
            ORVANE_TRY(completed, args.boolean("completed"));
            return written(tc::set_task_completed(*app.events, *db, id, completed));
        });
    row("toggle_focus", by_task_id(tc::toggle_focus));
    row("stop_focus", by_task_id(tc::stop_focus));
    row("set_focus_state",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(id, args.text("id"));
            ORVANE_TRY(focus_state, args.text("focusState"));
            ORVANE_TRY(message, args.optional_text("attentionMessage"));
            return written(tc::set_focus_state(*app.events, *db, id, focus_state, message));
        });
    row("soft_delete_task", by_task_id(tc::soft_delete_task));
    row("restore_task", by_task_id(tc::restore_task));
    row("defer_task",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(id, args.text("id"));
            ORVANE_TRY(mode, args.text("mode"));
            ORVANE_TRY(logical_today, args.text("logicalToday"));
            return written(tc::defer_task(*app.events, *db, id, mode, logical_today));
        });
    row("rollover_tasks",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(action, args.text("action"));
            ORVANE_TRY(ids, args.texts("ids"));
            ORVANE_TRY(logical_today, args.text("logicalToday"));
            return written(tc::rollover_tasks(*app.events, *db, action, ids, logical_today));
        });
    row("reorder_tasks",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(ordered_ids, args.texts("orderedIds"));
            return written(tc::reorder_tasks(*app.events, *db, ordered_ids));
        });
    row("add_subtask",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(task_id, args.text("taskId"));
            ORVANE_TRY(title, args.text("title"));
            return written(tc::add_subtask(*app.events, *db, task_id, title));
        });
    row("toggle_subtask",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(subtask_id, args.text("subtaskId"));
            return written(tc::toggle_subtask(*app.events, *db, subtask_id));
        });
    row("delete_subtask",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(subtask_id, args.text("subtaskId"));
            return written(tc::delete_subtask(*app.events, *db, subtask_id));
        });
    row("reorder_subtasks",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(task_id, args.text("taskId"));
            ORVANE_TRY(ordered_ids, args.texts("orderedIds"));
            return written(tc::reorder_subtasks(*app.events, *db, task_id, ordered_ids));
        });
    row("jump_to_source_window",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(id, args.text("id"));
            return fail(command_not_available(call.name));
        });

    // Shell.
    row("quit_app",
        [](AppContext& app, const CommandCall& call, const CommandArgs&) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            quit_app(*app.shell_parts->context);
            return CommandValue(nullptr);
        });
    row("set_presentation_dnd",
        [](AppContext& app, const CommandCall&, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(enabled, args.boolean("enabled"));
            set_presentation_dnd(*app.shell_parts->context, enabled);
            return CommandValue(nullptr);
        });

    // Window modes and time capsule.
    row("set_window_mode",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(mode, args.text("mode"));
            return set_window_mode(app, *db, mode);
        });
    row("reset_panel_size",
        [](AppContext& app, const CommandCall& call, const CommandArgs&) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            return fail(command_not_available(call.name));
        });
    row("set_capsule_layout",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(width, args.optional_number("width"));
            ORVANE_TRY(top_extra, args.number("topExtra"));
            ORVANE_TRY(bottom_extra, args.number("bottomExtra"));
            return fail(command_not_available(call.name));
        });
    row("finish_capsule_drag",
        [](AppContext& app, const CommandCall& call, const CommandArgs&) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            return fail(command_not_available(call.name));
        });
    row("set_capsule_collapsed",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(collapsed, args.boolean("collapsed"));
            ORVANE_TRY(passive_peek, args.optional_boolean("passivePeek"));
            return fail(command_not_available(call.name));
        });
    row("set_click_through",
        [](AppContext& app, const CommandCall&, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(enabled, args.boolean("enabled"));
            auto applied = app.shell_parts->windows->set_click_through(enabled);
            if (!applied) return fail(applied.error());
            return CommandValue(*applied);
        });
    row("show_capsule_preview",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(payload,
                       args.record<CapsulePreviewPayload>("payload", read_capsule_preview));
            return fail(command_not_available(call.name));
        });
    row("get_capsule_preview",
        [](AppContext& app, const CommandCall&, const CommandArgs&) -> CommandResult {
            return get_capsule_preview(app);
        });
    row("hide_capsule_preview",
        [](AppContext& app, const CommandCall&, const CommandArgs&) -> CommandResult {
            app.shell_parts->windows->hide_capsule_preview();
            return CommandValue(nullptr);
        });
    row("open_sub_window",
        [](AppContext&, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(label, args.text("label"));
            ORVANE_TRY(route, args.text("route"));
            ORVANE_TRY(title, args.text("title"));
            ORVANE_TRY(width, args.optional_number("width"));
            ORVANE_TRY(height, args.optional_number("height"));
            return fail(command_not_available(call.name));
        });

    // Quick capture and reminders.
    row("toggle_quick_capture",
        [](AppContext& app, const CommandCall&, const CommandArgs&) -> CommandResult {
            return written(app.shell_parts->windows->toggle_quick_capture_window());
        });
    row("hide_quick_capture",
        [](AppContext& app, const CommandCall&, const CommandArgs&) -> CommandResult {
            app.shell_parts->windows->hide_quick_capture();
            return CommandValue(nullptr);
        });
    row("set_quick_capture_expanded",
        [](AppContext&, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(expanded, args.boolean("expanded"));
            return fail(command_not_available(call.name));
        });
    row("read_clipboard_text",
        [](AppContext&, const CommandCall& call, const CommandArgs&) -> CommandResult {
            return fail(command_not_available(call.name));
        });
    row("show_reminder_popup",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(payload, args.record<ReminderPopupPayload>("payload", read_reminder_popup));
            return fail(command_not_available(call.name));
        });
    row("get_reminder_popup",
        [](AppContext& app, const CommandCall&, const CommandArgs&) -> CommandResult {
            return get_reminder_popup(app);
        });
    row("hide_reminder_popup",
        [](AppContext& app, const CommandCall&, const CommandArgs&) -> CommandResult {
            app.shell_parts->windows->hide_reminder_popup();
            return CommandValue(nullptr);
        });
    row("save_reminder_popup_position",
        [](AppContext& app, const CommandCall& call, const CommandArgs&) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            return fail(command_not_available(call.name));
        });
    row("handle_reminder_popup_action",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(action, args.text("action"));
            ORVANE_TRY(kind, args.text("kind"));
            ORVANE_TRY(id, args.text("id"));
            ORVANE_TRY(task_id, args.optional_text("taskId"));
            ORVANE_TRY(is_preview, args.boolean("isPreview"));
            ORVANE_TRY(logical_today, args.text("logicalToday"));
            return handle_reminder_popup_action(
                app, *db,
                ReminderPopupActionArgs{action, kind, id, task_id, is_preview, logical_today});
        });

    // Settings and shortcuts.
    row("get_settings",
        [](AppContext& app, const CommandCall& call, const CommandArgs&) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            return written(tc::get_settings(*db));
        });
    row("save_settings",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(settings, args.record<Settings>("settings", read_settings));
            return save_settings(app, *db, std::move(settings));
        });
    row("update_shortcuts",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(quick_capture, args.text("quickCapture"));
            ORVANE_TRY(click_through, args.text("clickThrough"));
            ORVANE_TRY(toggle_mode, args.text("toggleMode"));
            return fail(command_not_available(call.name));
        });

    // History, export, import and sharing.
    row("list_recent_tasks",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            // Decoded so a wrong type is refused; every view picks its own dates.
            ORVANE_TRY(days, args.optional_integer("days"));
            return written(tc::list_recent_tasks(*db));
        });
    row("open_external_url",
        [](AppContext& app, const CommandCall&, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(url, args.text("url"));
            return written(open_external_url(url, app.open_url));
        });
    row("export_to_file",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(format, args.text("format"));
            ORVANE_TRY(logical_today, args.text("logicalToday"));
            return fail(command_not_available(call.name));
        });
    row("save_share_image",
        [](AppContext&, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(bytes_base64, args.optional_text("bytesBase64"));
            ORVANE_TRY(bytes, args.optional_bytes("bytes"));
            ORVANE_TRY(default_name, args.text("defaultName"));
            return fail(command_not_available(call.name));
        });
    row("import_from_file",
        [](AppContext& app, const CommandCall& call, const CommandArgs&) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            return fail(command_not_available(call.name));
        });

    // Local API and AI squad.
    row("get_ai_integration_info",
        [](AppContext& app, const CommandCall& call, const CommandArgs&) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(api, api_state_for(app, "apiState", call.name));
            return written_by(get_ai_integration_info(*db, *api), ai_integration_info_to_json);
        });
    row("regenerate_ai_api_token",
        [](AppContext& app, const CommandCall& call, const CommandArgs&) -> CommandResult {
            ORVANE_TRY(db, app.db_for(call.name));
            ORVANE_TRY(api, api_state_for(app, "apiState", call.name));
            auto events = app.events;
            auto info = regenerate_ai_api_token(*db, *api, [events](const Settings& saved) {
                emit_settings_updated(*events, saved);
            });
            return written_by(info, ai_integration_info_to_json);
        });
    row("detect_local_ai_tools",
        [](AppContext&, const CommandCall&, const CommandArgs&) -> CommandResult {
            return CommandValue::from_text(
                integration_status_list_to_json(detect_local_ai_tools()));
        });
    row("list_ai_squad_sessions",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(quiet_filter, args.optional_boolean("quietFilter"));
            ORVANE_TRY(api, api_state_for(app, "apiServer", call.name));
            return written_by(list_ai_squad_sessions(*api->squad(), quiet_filter.value_or(true)),
                              ai_squad_list_to_json);
        });
    row("upsert_ai_squad_event",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(event, args.record<AiSquadEventInput>("event", read_ai_squad_event));
            ORVANE_TRY(api, api_state_for(app, "apiServer", call.name));
            return written_by(upsert_ai_squad_event(*api->squad(), event,
                                                    make_ai_squad_updated_sender(app.events)),
                              ai_squad_session_to_json);
        });
    row("dismiss_ai_squad_session",
        [](AppContext& app, const CommandCall& call, const CommandArgs& args) -> CommandResult {
            ORVANE_TRY(session_id, args.text("sessionId"));
            ORVANE_TRY(api, api_state_for(app, "apiServer", call.name));
            auto removed = dismiss_ai_squad_session(*api->squad(), session_id,
                                                    make_ai_squad_updated_sender(app.events));
            if (!removed) return fail(removed.error());
            return CommandValue(*removed);
        });
    return table;
}

}  // namespace

void install_command_table(CommandRegistry& registry, std::shared_ptr<AppContext> app) {
    for (Row& entry : rows()) {
        std::string name(entry.name);
        Body body = std::move(entry.body);
        if (runs_of(name) == CommandRuns::main_thread) {
            registry.add(name, [app, body](const CommandCall& call) {
                return body(*app, call, CommandArgs(call));
            });
            continue;
        }
        registry.add_async(name, [app, body](CommandCall call, Reply reply) {
            auto task = [app, body, call = std::move(call), reply] {
                reply(body(*app, call, CommandArgs(call)));
            };
            if (!app->tasks.spawn(std::move(task))) reply(fail("failed to spawn thread"));
        });
    }
}

}  // namespace orvane
