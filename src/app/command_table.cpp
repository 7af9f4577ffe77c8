// The native command table: one row per command. A row names the command, where it runs, what
// it is given and decodes from the page (given state first, then the arguments, in the order
// the page learns what is wrong), and its body; the bodies' work lives with their subsystems.
// To add a command, write its row in its section (see app/command_rows.h).
#include "app/command_table.h"

#include <utility>

#include "ai_service/ai_integration.h"
#include "ai_service/ai_squad_store.h"
#include "api_server/api_server_state.h"
#include "api_server/integration_commands.h"
#include "app/app_events.h"
#include "app/file_commands.h"
#include "app/popup_commands.h"
#include "app/settings_commands.h"
#include "app/shell_parts.h"
#include "app/task_commands.h"
#include "app/url_opener.h"
#include "app/window_commands.h"
#include "db/task_ops.h"
#include "records/records.h"
#include "shell/presentation.h"
#include "shell/quick_capture_window.h"
#include "shell/quit.h"

namespace orvane {

namespace {

// Builds the list of commands a page can call and installs it in a registry. make_table writes the
// rows, command_table keeps the one list for the life of the process, and install_command_table
// turns rows into handlers. A main_thread row answers with the value its body returns; a task row
// goes through run_on_worker, which answers later through a Reply. Bodies share the AppContext, so
// what one leaves in the store or the windows is what the next one finds.
constexpr CommandRuns kMain = CommandRuns::main_thread;
constexpr CommandRuns kTask = CommandRuns::task;

// The store operation `operation` under the lock, announced with "tasks-updated" when it
// changed something.
template <typename Operation>
auto changing(AppContext& app, DbGuard& db, Operation&& operation) {
    // The return type is whatever with_store gives for this operation, so one helper serves rows
    // with different answers. The rows' lambdas capture their decoded arguments by reference, so
    // the operation has to finish before this call returns; it must not be kept for later.
    return with_store(db, app.events.get(), std::forward<Operation>(operation));
}

// Dereferences without a check: shell_parts and its windows have to be set before a command that
// uses them is called.
WindowFeatures& windows_of(AppContext& app) { return *app.shell_parts->windows; }

// A row's lambda takes the AppContext first and then one parameter for each entry of given, in the
// same order. For defer_task, given(store(), id, mode, logicalToday) meets (AppContext&, DbState,
// id, mode, logical_today). Several neighbours are plain strings, so swapping two of them in only
// one of the two places still compiles and hands the body the wrong values.
std::vector<CommandRow> make_table() {
    return {
        // ---- Task panel ----
        command("get_snapshot", kMain, given(store(), text("logicalToday")),
                [](AppContext&, DbState db, std::string logical_today) {
                    // Read beside the writer: an agent's long batch never holds up the page.
                    return db->read("read snapshot", [&](const Database& s) {
                        // The read hands out a const Database, so this lambda cannot call a method
                        // that changes the store, and nothing is announced to the pages.
                        return s.get_snapshot(logical_today);
                    });
                }),
        command("create_task", kMain, given(store(), record("input", create_task_input_from_value)),
                [](AppContext& app, DbState db, CreateTaskInput input) {
                    // The input was already turned into a CreateTaskInput by the decoder named in
                    // given, so the body works with typed fields and never sees the raw page
                    // value.
                    return changing(app, *db, [&](Database& s) { return s.create_task(input); });
                }),
        command("update_task", kMain, given(store(), record("input", update_task_input_from_value)),
                [](AppContext& app, DbState db, UpdateTaskInput input) {
                    return changing(app, *db, [&](Database& s) { return s.update_task(input); });
                }),
        command("toggle_complete", kMain, given(store(), text("id")),
                [](AppContext& app, DbState db, std::string id) {
                    return changing(app, *db, [&](Database& s) { return s.toggle_complete(id); });
                }),
        command("set_task_completed", kMain, given(store(), text("id"), boolean("completed")),
                [](AppContext& app, DbState db, std::string id, bool completed) {
                    // The page states the wanted end state here, while toggle_complete sends only
                    // an id. Sending the same call twice asks for the same state twice.
                    return changing(
                        app, *db, [&](Database& s) { return s.set_task_completed(id, completed); });
                }),
        command("toggle_focus", kMain, given(store(), text("id")),
                [](AppContext& app, DbState db, std::string id) {
                    return changing(app, *db, [&](Database& s) { return s.toggle_focus(id); });
                }),
        command("stop_focus", kMain, given(store(), text("id")),
                [](AppContext& app, DbState db, std::string id) {
                    return changing(app, *db, [&](Database& s) { return s.stop_focus(id); });
                }),
        // No source-window information and automatic focus off: a task out of focus stays out.
        command("set_focus_state", kMain,
                given(store(), text("id"), text("focusState"), optional_text("attentionMessage")),
                [](AppContext& app, DbState db, std::string id, std::string focus_state,
                   std::optional<std::string> message) {
                    // focus_state and the optional message are passed on as they came; this row
                    // checks neither, so what an unknown state leads to is settled in
                    // set_focus_state.
                    return changing(app, *db, [&](Database& s) {
                        return s.set_focus_state(id, focus_state, message, std::nullopt,
                                                 Database::AutoFocus::off);
                    });
                }),
        command("soft_delete_task", kMain, given(store(), text("id")),
                [](AppContext& app, DbState db, std::string id) {
                    return changing(app, *db, [&](Database& s) { return s.soft_delete_task(id); });
                }),
        command("restore_task", kMain, given(store(), text("id")),
                [](AppContext& app, DbState db, std::string id) {
                    return changing(app, *db, [&](Database& s) { return s.restore_task(id); });
                }),
        command("defer_task", kMain, given(store(), text("id"), text("mode"), text("logicalToday")),
                [](AppContext& app, DbState db, std::string id, std::string mode,
                   std::string logical_today) {
                    // The day comes from the page as logical_today and not from a clock read here,
                    // so the page and the store work from the same idea of today. The mode is
                    // likewise passed on unchecked.
                    return changing(app, *db, [&](Database& s) {
                        return s.defer_task(id, mode, logical_today);
                    });
                }),
        command("rollover_tasks", kMain,
                given(store(), text("action"), texts("ids"), text("logicalToday")),
                [](AppContext& app, DbState db, std::string action, std::vector<std::string> ids,
                   std::string logical_today) {
                    // The whole batch goes through one store operation, so it runs under one hold
                    // of the lock and not once per id.
                    return changing(app, *db, [&](Database& s) {
                        return s.rollover_tasks(action, ids, logical_today);
                    });
                }),
        command("reorder_tasks", kMain, given(store(), texts("orderedIds")),
                [](AppContext& app, DbState db, std::vector<std::string> ordered_ids) {
                    // The page sends the ids as a list whose order is the message; sorting or
                    // deduplicating it on the way would change what the store is asked for.
                    return changing(app, *db,
                                    [&](Database& s) { return s.reorder_tasks(ordered_ids); });
                }),
        command("add_subtask", kMain, given(store(), text("taskId"), text("title")),
                [](AppContext& app, DbState db, std::string task_id, std::string title) {
                    return changing(app, *db,
                                    [&](Database& s) { return s.add_subtask(task_id, title); });
                }),
        command("toggle_subtask", kMain, given(store(), text("subtaskId")),
                [](AppContext& app, DbState db, std::string subtask_id) {
                    return changing(app, *db,
                                    [&](Database& s) { return s.toggle_subtask(subtask_id); });
                }),
        // Succeeds, and announces, also when no subtask has that id.
        command("delete_subtask", kMain, given(store(), text("subtaskId")),
                [](AppContext& app, DbState db, std::string subtask_id) {
                    return changing(app, *db,
                                    [&](Database& s) { return s.delete_subtask(subtask_id); });
                }),
        command("reorder_subtasks", kMain, given(store(), text("taskId"), texts("orderedIds")),
                [](AppContext& app, DbState db, std::string task_id,
                   std::vector<std::string> ordered_ids) {
                    // Unlike toggle_subtask and delete_subtask, which get only a subtask id, this
                    // one also names the parent task the ordered ids are meant for.
                    return changing(app, *db, [&](Database& s) {
                        return s.reorder_subtasks(task_id, ordered_ids);
                    });
                }),
        command("jump_to_source_window", kTask, given(store(), text("id")),
                [](AppContext& app, DbState db, std::string id) {
                    // Runs on a worker and passes the guard, not a locked store, so the body
                    // decides itself when to take the lock and how long to keep it.
                    return jump_to_source_window(app, *db, id);
                }),

        // ---- Shell ----
        command("quit_app", kMain, given(store()),
                [](AppContext& app, DbState) -> CommandResult {
                    // The store is named in given, so the lambda must keep a DbState parameter
                    // although the body does not use it. Dropping one without the other breaks the
                    // match between the two lists.
                    quit_app(*app.shell_parts->context);
                    // A null value is the success answer of commands that have nothing to tell the
                    // page; a failure would travel as the error side of CommandResult.
                    return CommandValue(nullptr);
                }),
        command("set_presentation_dnd", kMain, given(boolean("enabled")),
                [](AppContext& app, bool enabled) -> CommandResult {
                    set_presentation_dnd(*app.shell_parts->context, enabled);
                    return CommandValue(nullptr);
                }),

        // ---- Window modes and time capsule ----
        command("set_window_mode", kMain, given(store(), text("mode")),
                [](AppContext& app, DbState db, std::string mode) {
                    return set_window_mode(app, *db, mode);
                }),
        // The main page has drawn the view of `mode`: a window held empty by a switch to that
        // mode shows its page again.
        command("main_view_drawn", kMain, given(text("mode")),
                [](AppContext& app, std::string mode) -> CommandResult {
                    // The comparison is exact, so "Panel" is refused, and it comes before the
                    // windows are touched. The body can return either an error or a CommandValue,
                    // which are different types; that is why the lambda spells out its return
                    // type.
                    if (mode != "panel" && mode != "capsule") {
                        return fail("mode must be \"panel\" or \"capsule\"");
                    }
                    windows_of(app).main_view_drawn(mode);
                    return CommandValue(nullptr);
                }),
        command("reset_panel_size", kMain, given(store()),
                [](AppContext& app, DbState db) -> Result<Settings> {
                    // Takes the lock in the body instead of using changing(), because the window
                    // code needs the open store itself. The lock lives to the end of the lambda
                    // and so covers the whole window call; if it cannot be had, the command ends
                    // here with that error. This path does not go through the "tasks-updated"
                    // announcement.
                    ORVANE_TRY(lock, db->lock());
                    return windows_of(app).restore_default_panel_size(*lock);
                }),
        // `width` is decoded so that a wrong type is refused; the capsule's size sets the width.
        command("set_capsule_layout", kMain,
                given(store(), optional_number("width"), number("topExtra"), number("bottomExtra")),
                [](AppContext& app, DbState db, std::optional<double>, double top_extra,
                   double bottom_extra) -> CommandResult {
                    ORVANE_TRY(lock, db->lock());
                    // Only the two extras reach the window code. The unnamed optional parameter is
                    // the decoded width: it has to stay in the list to keep topExtra and
                    // bottomExtra in their places.
                    ORVANE_TRY(
                        side, windows_of(app).apply_capsule_layout(*lock, top_extra, bottom_extra));
                    return CommandValue(side);
                }),
        command("finish_capsule_drag", kMain, given(store()),
                [](AppContext& app, DbState db) -> Result<Settings> {
                    // Same locking as reset_panel_size, and likewise answered with the full
                    // Settings, so the page can take over the result without a second call.
                    ORVANE_TRY(lock, db->lock());
                    return windows_of(app).snap_capsule_to_dock(*lock);
                }),
        command("set_capsule_collapsed", kMain,
                given(store(), boolean("collapsed"), optional_boolean("passivePeek")),
                [](AppContext& app, DbState db, bool collapsed,
                   std::optional<bool> passive_peek) -> CommandResult {
                    ORVANE_TRY(lock, db->lock());
                    // A missing passivePeek counts as false: a call with only collapsed = true
                    // runs as (true, false). The page gets back the value the window code reports,
                    // which need not be read as an echo of its request.
                    ORVANE_TRY(applied, windows_of(app).apply_capsule_collapsed(
                                            *lock, collapsed, passive_peek.value_or(false)));
                    return CommandValue(applied);
                }),
        command("set_click_through", kMain, given(boolean("enabled")),
                [](AppContext& app, bool enabled) -> CommandResult {
                    // Needs no store, so it can run while another thread holds the database lock.
                    // The answer is the state set_click_through reports, not a copy of `enabled`.
                    ORVANE_TRY(applied, windows_of(app).set_click_through(enabled));
                    return CommandValue(applied);
                }),
        command("show_capsule_preview", kTask,
                given(store(), record("payload", capsule_preview_payload_from_value)),
                [](AppContext& app, DbState db, CapsulePreviewPayload payload) {
                    // The payload is moved on since the row has no further use for it. As this
                    // runs on a worker while get_capsule_preview and hide_capsule_preview run on
                    // the main thread, the calls can overlap, and state they share has to allow
                    // for that.
                    return show_capsule_preview(app, *db, std::move(payload));
                }),
        command("get_capsule_preview", kMain, given(),
                [](AppContext& app) { return get_capsule_preview(app); }),
        command("hide_capsule_preview", kMain, given(),
                [](AppContext& app) -> CommandResult {
                    windows_of(app).hide_capsule_preview();
                    return CommandValue(nullptr);
                }),
        command("open_sub_window", kTask,
                given(text("label"), text("route"), text("title"), optional_number("width"),
                      optional_number("height")),
                [](AppContext& app, std::string label, std::string route, std::string title,
                   std::optional<double> width, std::optional<double> height) {
                    // A missing width or height is passed on as an empty optional and not replaced
                    // here, so the choice of a default size stays in one place, with the window
                    // code.
                    return windows_of(app).open_sub_window(label, route, title, width, height);
                }),

        // ---- Quick capture and reminders ----
        command("toggle_quick_capture", kTask, given(),
                [](AppContext& app) { return windows_of(app).toggle_quick_capture_window(); }),
        command("hide_quick_capture", kMain, given(),
                [](AppContext& app) -> CommandResult {
                    windows_of(app).hide_quick_capture();
                    return CommandValue(nullptr);
                }),
        command("set_quick_capture_expanded", kMain, given(boolean("expanded")),
                [](AppContext& app, bool expanded) -> CommandResult {
                    // Goes straight to the desktop and not through windows_of, unlike the hide
                    // command above, and has no result to pass back.
                    resize_quick_capture(app.desktop, expanded);
                    return CommandValue(nullptr);
                }),
        command("read_clipboard_text", kTask, given(),
                [](AppContext& app) { return read_clipboard_text(app); }),
        command("show_reminder_popup", kTask,
                given(store(), record("payload", reminder_popup_payload_from_value)),
                [](AppContext& app, DbState db, ReminderPopupPayload payload) {
                    return show_reminder_popup(app, *db, std::move(payload));
                }),
        command("get_reminder_popup", kMain, given(),
                [](AppContext& app) { return get_reminder_popup(app); }),
        command("hide_reminder_popup", kMain, given(),
                [](AppContext& app) -> CommandResult {
                    windows_of(app).hide_reminder_popup();
                    return CommandValue(nullptr);
                }),
        command("save_reminder_popup_position", kMain, given(store()),
                [](AppContext& app, DbState db) { return save_reminder_popup_position(app, *db); }),
        command(
            "handle_reminder_popup_action", kMain,
            given(store(), text("action"), text("kind"), text("id"), optional_text("taskId"),
                  boolean("isPreview"), text("logicalToday")),
            [](AppContext& app, DbState db, std::string action, std::string kind, std::string id,
               std::optional<std::string> task_id, bool is_preview, std::string logical_today) {
                // The braces fill the struct by position, and action, kind and id are all strings.
                // Reordering them here or in the struct would still compile and mix them up, so
                // both orders have to change together.
                return handle_reminder_popup_action(
                    app, *db,
                    ReminderPopupActionArgs{std::move(action), std::move(kind), std::move(id),
                                            std::move(task_id), is_preview,
                                            std::move(logical_today)});
            }),

        // ---- Settings and shortcuts ----
        command("get_settings", kMain, given(store()),
                [](AppContext&, DbState db) {
                    return db->read("read settings",
                                    [](const Database& s) { return s.get_settings(); });
                }),
        command("save_settings", kMain, given(store(), record("settings", settings_from_value)),
                [](AppContext& app, DbState db, Settings settings) {
                    // The settings arrive as a complete decoded Settings object, and the body
                    // takes ownership of it.
                    return save_settings(app, *db, std::move(settings));
                }),
        command("update_shortcuts", kMain,
                given(store(), text("quickCapture"), text("clickThrough"), text("toggleMode")),
                [](AppContext& app, DbState db, std::string quick_capture,
                   std::string click_through, std::string toggle_mode) {
                    // A shortcut service that cannot be had becomes a null pointer instead of an
                    // error, so the command goes on and update_shortcuts must accept null. The
                    // local `service` keeps the object alive while the raw pointer below is in
                    // use, so the call must not be folded into a temporary that ends earlier.
                    auto service = app.global_shortcuts.get().value_or(nullptr);
                    return update_shortcuts(
                        app, *db, service.get(),
                        ShortcutTexts{std::move(quick_capture), std::move(click_through),
                                      std::move(toggle_mode)});
                }),
        // Which global shortcuts took at the last registration, and why the others did not.
        command("get_shortcut_status", kMain, given(),
                [](AppContext& app) -> CommandResult {
                    // The result holds a guard, hence the two stars below: the first opens the
                    // result, the second reaches the status. The guard lives until the lambda
                    // returns, so the JSON is written while the status cannot change.
                    auto status = app.window_state.shortcut_status.lock();
                    if (!status) return fail(status.error());
                    return CommandValue(shortcut_status_json(**status));
                }),
        // The installed font families for the font choice, where the web view cannot list the
        // local fonts itself; off the main loop, since a machine with many fonts takes a while.
        command("list_local_fonts", kTask, given(),
                [](AppContext& app) -> CommandResult {
                    // installed_fonts is a callable that may be unset, so it is tested before the
                    // call and the page gets a readable reason instead of a failed call.
                    if (!app.installed_fonts)
                        return fail(
                            "listing the installed fonts is not supported on this platform");
                    ORVANE_TRY(families, app.installed_fonts());
                    return CommandValue(json(std::move(families)));
                }),

        // ---- History, export, import and sharing ----
        // `days` is decoded so that a wrong type is refused; every view picks its own dates.
        command("list_recent_tasks", kMain, given(store(), optional_integer("days")),
                [](AppContext&, DbState db, std::optional<std::int64_t>) {
                    // The empty filter is the whole query, so days = 7 and days = 30 give the same
                    // list. The unnamed parameter only keeps the lambda in step with given.
                    return db->read("read recent tasks",
                                    [](const Database& s) { return s.list_tasks(TaskFilter{}); });
                }),
        command(
            "open_external_url", kMain, given(text("url")),
            [](AppContext& app, std::string url) { return open_external_url(url, app.open_url); }),
        command("export_to_file", kTask, given(store(), text("format"), text("logicalToday")),
                [](AppContext& app, DbState db, std::string format, std::string logical_today) {
                    // Runs on a worker because it waits for a file dialog. It gets the guard and
                    // not a held lock, so the database is not blocked while the user chooses a
                    // name.
                    return export_to_file(*db, app.desktop.file_dialogs(), format, logical_today);
                }),
        command("save_share_image", kTask,
                given(optional_text("bytesBase64"), optional_bytes("bytes"), text("defaultName")),
                [](AppContext& app, std::optional<std::string> bytes_base64,
                   std::optional<std::vector<std::uint8_t>> bytes, std::string default_name) {
                    // Both image forms are optional for the decoder; save_share_image picks
                    // between them and refuses a call that has neither.
                    return save_share_image(app.desktop.file_dialogs(), bytes_base64, bytes,
                                            default_name);
                }),
        command("import_from_file", kTask, given(store()),
                [](AppContext& app, DbState db) { return import_from_file(app, *db); }),

        // ---- Local API and AI squad ----
        command("get_ai_integration_info", kMain, given(store(), api_server("apiState")),
                [](AppContext&, DbState db, std::shared_ptr<ApiServerState> api) {
                    // answer_written pairs the result with the function that writes its value as
                    // JSON, so the body needs no error branch of its own.
                    return answer_written(get_ai_integration_info(*db, *api),
                                          ai_integration_info_to_json);
                }),
        command("regenerate_ai_api_token", kMain, given(store(), api_server("apiState")),
                [](AppContext& app, DbState db, std::shared_ptr<ApiServerState> api) {
                    // The callback captures its own copy of the events handle and not a reference
                    // to app, so it does not depend on this lambda's variables.
                    auto events = app.events;
                    // Two routes lead out of this call: the callback announces the saved settings
                    // as an event, while `info` answers the page that asked.
                    auto info = regenerate_ai_api_token(*db, *api, [events](const Settings& saved) {
                        emit_settings_updated(*events, saved);
                    });
                    return answer_written(info, ai_integration_info_to_json);
                }),
        command("detect_local_ai_tools", kMain, given(),
                [](AppContext&) -> CommandResult {
                    // The list is already written out as JSON text, so it goes in through
                    // from_text; passing it as an ordinary string would make it a quoted string
                    // for the page.
                    return CommandValue::from_text(
                        integration_status_list_to_json(detect_local_ai_tools()));
                }),
        command(
            "list_ai_squad_sessions", kMain,
            given(optional_boolean("quietFilter"), api_server("apiServer")),
            [](AppContext&, std::optional<bool> quiet_filter, std::shared_ptr<ApiServerState> api) {
                // A missing quietFilter counts as true, so a page has to send false to switch the
                // filter off. This is the opposite default of passivePeek above.
                return answer_written(
                    list_ai_squad_sessions(*api->squad(), quiet_filter.value_or(true)),
                    ai_squad_list_to_json);
            }),
        command("upsert_ai_squad_event", kMain,
                given(record("event", ai_squad_event_input_from_value), api_server("apiServer")),
                [](AppContext& app, AiSquadEventInput event, std::shared_ptr<ApiServerState> api) {
                    // The event is decoded before the server state is fetched, so the lambda takes
                    // the event first, unlike the rows where given state leads. The sender is
                    // built from the shared events handle and passed along, so the squad code can
                    // announce without knowing the AppContext.
                    return answer_written(
                        upsert_ai_squad_event(*api->squad(), event,
                                              make_ai_squad_updated_sender(app.events)),
                        ai_squad_session_to_json);
                }),
        command("dismiss_ai_squad_session", kMain,
                given(text("sessionId"), api_server("apiServer")),
                [](AppContext& app, std::string session_id,
                   std::shared_ptr<ApiServerState> api) -> CommandResult {
                    // The value returned by the dismissal becomes the answer instead of null, so
                    // the page learns the outcome and not just that the call went through.
                    ORVANE_TRY(removed,
                               dismiss_ai_squad_session(*api->squad(), session_id,
                                                        make_ai_squad_updated_sender(app.events)));
                    return CommandValue(removed);
                }),
    };
}

}  // namespace

const std::vector<CommandRow>& command_table() {
    // Built on the first call and then kept. Initialisation of a local static is thread safe, and
    // as the vector is const and never rebuilt, references to its rows stay valid;
    // install_command_table relies on that.
    static const std::vector<CommandRow> table = make_table();
    return table;
}

void run_on_worker(std::shared_ptr<AppContext> app, CommandBody body, CommandCall call,
                   Reply reply) {
    // Copied before `call` is moved into the task below; reading call.name afterwards would read a
    // moved-from string.
    std::string name = call.name;
    // The task owns the body and the call and shares the context, because this function returns
    // while the worker may still be running. `reply` is copied, not moved, since the two failure
    // paths below need it too.
    auto task = [app, body = std::move(body), call = std::move(call), reply] {
        reply(body(*app, call));
    };
    // What escapes the body answers the page with its text; a second answer would be ignored.
    auto on_escape = [reply](const std::string& error) { reply(fail(error)); };
    // When no thread starts, neither lambda will run, so the caller's thread has to answer;
    // otherwise the page would wait for good. After a successful spawn nothing more is answered
    // from here.
    if (!app->tasks.spawn(name, std::move(task), std::move(on_escape))) {
        reply(fail("failed to spawn thread"));
    }
}

void install_command_table(CommandRegistry& registry, std::shared_ptr<AppContext> app) {
    for (const CommandRow& row : command_table()) {
        // Refers to the row inside the static table, so the handlers may hold it by reference long
        // after this loop has ended. Taking the rows from a local copy would leave them dangling.
        const CommandBody& body = row.body;
        // The main_thread case is the one tested for, so any other value of `runs` is installed as
        // asynchronous.
        if (row.runs == CommandRuns::main_thread) {
            registry.add(std::string(row.name),
                         [app, &body](const CommandCall& call) { return body(*app, call); });
            continue;
        }
        // The worker gets a copy of the body, while the call and the reply are moved on, as they
        // belong to this one call. The shared pointer keeps the context alive until the handler
        // and any running task are gone.
        registry.add_async(std::string(row.name), [app, &body](CommandCall call, Reply reply) {
            run_on_worker(app, body, std::move(call), std::move(reply));
        });
    }
}

}  // namespace orvane
