// The local API's router and task, subtask and agent routes. Bodies are parsed before any lock
// is taken; each request holds one lock across all of its store calls.
#include "api_server/routes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "common/time_format.h"
#include "common/unicode_text.h"
#include "config/identity.h"
#include "db/task_ops.h"
#include "records/records.h"

namespace orvane {

using nlohmann::json;

namespace {

// Routes that read a JSON body call this before taking any lock, so a malformed body is refused
// without waiting for the store. The reader's own text follows the fixed prefix.
ApiResponse invalid_body(std::string_view reader_error) {
    return error_response(400, "BAD_REQUEST", "Invalid JSON body: " + std::string(reader_error));
}

// Called with the path after its trailing slashes are gone, so "GET /x/" is reported as "GET /x".
// A known path asked for with the wrong method ends here too and gets the same 404.
ApiResponse route_not_found(std::string_view method, std::string_view path) {
    return error_response(404, "NOT_FOUND",
                          "Route not found: " + std::string(method) + " " + std::string(path));
}

// Bodies of only these four characters count as no body where a route allows none.
bool is_empty_body(std::string_view body) {
    // An empty body finds no character at all and a blank one finds only the four skipped ones;
    // both give npos and count as absent.
    return body.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Every piece between separators, empty ones included.
std::vector<std::string_view> split_segments(std::string_view rest, char separator = '/') {
    // The pieces are views into the caller's text, which must outlive them. There is at least one
    // piece: "" gives one empty piece, and "a//b" gives "a", "" and "b", so callers check for
    // empty ids themselves.
    std::vector<std::string_view> segments;
    for (;;) {
        const std::size_t slash = rest.find(separator);
        // When no separator is left, `slash` is npos and substr takes the whole remainder, so the
        // last piece is stored before the loop returns.
        segments.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) return segments;
        rest.remove_prefix(slash + 1);
    }
}

// Keeps a missing parameter apart from an empty one: "date=" gives an empty string, while no
// "date" at all gives nullopt.
std::optional<std::string> query_value(const std::unordered_map<std::string, std::string>& query,
                                       const std::string& key) {
    const auto found = query.find(key);
    if (found == query.end()) return std::nullopt;
    return found->second;
}

// The closing `true` marks the answer as a change to the data, as in the other routes that write.
ApiResponse deleted_answer(const std::string& id) {
    return ok_response(200, json{{"deleted", true}, {"id", id}}, true);
}

// Runs `work` on the store under the DbState lock; a poisoned lock answers 500.
template <typename Work>
ApiResponse with_store(DbGuard& db, Work&& work) {
    // The guard lives until this function returns, so whatever `work` does, including any JSON it
    // builds, happens while the lock is held. Costly answers are therefore built by the callers
    // after this returns.
    auto locked = db.lock();
    if (!locked) return error_response(500, "INTERNAL_ERROR", locked.error());
    return work(**locked);
}

// The scheduled date of a creation: the given one trimmed, else the routes' logical today.
std::string scheduled_or_today(const std::optional<std::string>& given, const std::string& today) {
    // A given date of blanks only falls through to `today`, exactly like an absent one. The form
    // of the date is not checked here.
    if (given) {
        const std::string_view trimmed = trim_unicode_space(*given);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return today;
}

// Copies each field and leaves the subtasks out, because both callers hand those to the store
// separately. The batch route relies on this when it moves an item's subtasks away in the same
// expression.
CreateTaskInput creation_input(const ApiCreateTaskRequest& request, const std::string& today) {
    CreateTaskInput input;
    input.title = request.title;
    input.priority = request.priority;
    input.estimated_min = request.estimated_min;
    input.start_at = request.start_at;
    input.due_at = request.due_at;
    input.notes = request.notes;
    input.scheduled_date = scheduled_or_today(request.scheduled_date, today);
    return input;
}

// Needs a database whose lock is already held, so the day is worked out under the same lock as the
// change that uses it. If the settings cannot be read, the caller answers with that error and
// changes nothing.
Result<std::string> routes_today(const Database& database) {
    auto settings = database.get_settings();
    if (!settings) return fail(settings.error());
    // The store's own rule, so that a task an agent adds lands in the day the store books focus
    // to, also on the mornings the clocks change; the settings just read give its rollover hour,
    // as `Database::rollover_hour` would read them again.
    const auto rollover =
        static_cast<unsigned>(std::clamp<std::int64_t>(settings->rollover_hour, 0, 6));
    // The clamp comes before the cast to unsigned: a stored -1 becomes 0 instead of a huge number,
    // and a stored 9 becomes 6.
    return logical_date(database.now(), rollover, database.zone());
}

// Runs `work` (returning Result<Task>) on the store under the DbState lock and answers with the
// task it changed. The answer is written after the lock is released: the writes waiting for the
// lock need not wait for this one's JSON as well.
template <typename Work>
ApiResponse changed_task_answer(DbGuard& db, std::uint16_t status, Work&& work) {
    // Carries the task out of the locked section. The lambda fills it on success and returns an
    // empty placeholder response; on a refused lock or a store error it stays empty, and only then
    // does `refused` hold a real answer.
    std::optional<Task> changed;
    ApiResponse refused = with_store(db, [&](Database& database) {
        Result<Task> task = work(database);
        if (!task) return db_error_response(task.error());
        changed = std::move(*task);
        return ApiResponse{};
    });
    if (!changed) return refused;
    return ok_response(status, serialize_task_value(*changed), true);
}

// The parsed request stays in this frame while the lambda runs, so capturing it by reference is
// sound. A failure to work out today leaves the lambda as an error result, and no task is created.
ApiResponse create_task_route(DbGuard& db, std::string_view body) {
    auto request = deserialize_api_create_task_request(body);
    if (!request) return invalid_body(request.error());
    return changed_task_answer(db, 201, [&](Database& database) -> Result<Task> {
        auto today = routes_today(database);
        if (!today) return fail(today.error());
        return database.create_task_with_subtasks(creation_input(*request, *today),
                                                  request->subtasks);
    });
}

// The success envelope of a task list, written straight from the tasks.
std::string task_list_envelope(const std::vector<Task>& tasks) {
    std::string text;
    // Only a capacity hint, to avoid repeated growth: 10 tasks reserve 64 + 6400 = 6464 bytes.
    // Longer tasks still fit, since the string grows as needed.
    text.reserve(64 + tasks.size() * 640);
    // The envelope is put together by hand, so its punctuation must stay valid JSON around the
    // appended list. The keys stand in alphabetical order, as nlohmann::json writes its default
    // objects.
    text += "{\"data\":";
    append_task_list_value_text(tasks, text);
    text += ",\"ok\":true}";
    return text;
}

ApiResponse create_batch_route(DbGuard& db, std::string_view body) {
    auto batch = deserialize_batch_create_request(body);
    if (!batch) return invalid_body(batch.error());
    if (batch->tasks.empty())
        return error_response(400, "BAD_REQUEST", "tasks list cannot be empty");
    // The titles are all checked before the lock is taken and before anything is created, so one
    // blank title refuses the whole batch. The index counts from zero: a blank second title is
    // reported as "task at index 1".
    for (std::size_t i = 0; i < batch->tasks.size(); ++i) {
        if (is_blank(batch->tasks[i].title)) {
            return error_response(400, "BAD_REQUEST",
                                  "task at index " + std::to_string(i) + " has empty title");
        }
    }
    // Three outcomes leave the locked section: empty, when the lock, the settings or the batch as
    // a whole failed and `refused` is the answer; filled with a `failure`, when the batch stopped
    // part way; filled without one, when it succeeded.
    std::optional<BatchCreation> done;
    ApiResponse refused = with_store(db, [&](Database& database) {
        // Read once for the whole batch, so all items without a date land on the same day even if
        // the rollover hour passes meanwhile.
        auto today = routes_today(database);
        if (!today) return db_error_response(today.error());
        std::vector<TaskCreation> items;
        items.reserve(batch->tasks.size());
        // The loop variable is not const because each item's subtasks are moved into `items`;
        // after this loop the parsed batch no longer holds them.
        for (ApiCreateTaskRequest& item : batch->tasks) {
            items.push_back({creation_input(item, *today), std::move(item.subtasks)});
        }
        auto batch_done = database.create_tasks_in_batch(items);
        if (!batch_done) return db_error_response(batch_done.error());
        done = std::move(*batch_done);
        return ApiResponse{};
    });
    if (!done) return refused;
    // The answer is built once the lock is let go: for thousands of tasks it takes a good part of
    // the time the store needs to create them.
    if (done->failure) {
        // The answer keeps its error status even though part of the batch may be stored. If the
        // third of five tasks fails, two remain, the client gets the error and `changed` is true;
        // if the first fails, `changed` is false.
        ApiResponse failed = db_error_response(*done->failure);
        // Tasks created before the failing one stay; the pages must still hear of them.
        failed.changed = !done->created.empty();
        return failed;
    }
    // Thousands of tasks are written straight into the answer's text; the change events need
    // only each task's id, title and source.
    json events = json::array();
    for (const Task& task : done->created) {
        // A task without a source app still gets the "sourceApp" key, with null as its value.
        events.push_back(json{{"id", task.id},
                              {"sourceApp", task.source_app ? json(*task.source_app) : json()},
                              {"title", task.title}});
    }
    // The answer carries two forms of the same tasks: the short list given here, for the events,
    // and the full envelope set as `text` below. Both must come from `done->created` so that they
    // agree.
    ApiResponse created = ok_response(201, std::move(events), true);
    created.text = std::make_shared<const std::string>(task_list_envelope(done->created));
    return created;
}

// What the kept answers of one filter are found by: each value as given, told apart from an absent
// one, and the deleted flag.
std::string task_list_key(const TaskFilter& filter) {
    std::string key = filter.include_deleted ? "tasks+deleted" : "tasks";
    for (const auto* value : {&filter.date, &filter.status, &filter.priority, &filter.q}) {
        if (!*value) {
            key += "|-";
            continue;
        }
        key += '|';
        key += std::to_string((*value)->size());
        key += ':';
        key += **value;
    }
    return key;
}

// Served by the store's readers, so it never waits for a writer, nor a writer for it; the answer
// is kept until the store's next commit, since a list depends on nothing else.
ApiResponse list_tasks_route(DbGuard& db,
                             const std::unordered_map<std::string, std::string>& query) {
    TaskFilter filter;
    filter.date = query_value(query, "date");
    filter.status = query_value(query, "status");
    filter.priority = query_value(query, "priority");
    filter.q = query_value(query, "q");
    // "q" wins over "query" whenever it is present, even when empty: "q=&query=x" searches with
    // the empty text. "include_deleted" takes precedence over "includeDeleted" in the same way.
    if (!filter.q) filter.q = query_value(query, "query");
    auto deleted = query_value(query, "include_deleted");
    if (!deleted) deleted = query_value(query, "includeDeleted");
    filter.include_deleted = deleted && parse_bool_flag(*deleted);
    // This route does not take the DbState lock, so it has to ask about poisoning itself;
    // otherwise it would go on answering while the routes that lock the store report an error.
    if (db.poisoned()) return db_error_response(db_lock_poisoned_error());

    // The lambda does the read and builds the text when no kept answer matches the key. A failed
    // read comes back through `text` and is answered as a store error.
    auto text = db.readers().kept_or_built(task_list_key(filter), [&]() -> Result<std::string> {
        auto tasks = db.read("read task list",
                             [&](const Database& store) { return store.list_tasks(filter); });
        if (!tasks) return fail(tasks.error());
        return task_list_envelope(*tasks);
    });
    if (!text) return db_error_response(text.error());
    // The text is already a complete envelope, so it is sent as written and not wrapped again.
    return written_response(200, std::move(*text));
}

// Unlike a creation, the scheduled date goes to the store as given: it is neither trimmed here nor
// replaced by today when absent.
ApiResponse update_task_route(DbGuard& db, const std::string& id, std::string_view body) {
    auto patch = deserialize_api_update_task_body(body);
    if (!patch) return invalid_body(patch.error());
    UpdateTaskInput input;
    input.id = id;
    input.title = patch->title;
    input.priority = patch->priority;
    input.estimated_min = patch->estimated_min;
    input.start_at = patch->start_at;
    input.due_at = patch->due_at;
    input.notes = patch->notes;
    input.scheduled_date = patch->scheduled_date;
    return changed_task_answer(db, 200,
                               [&](Database& database) { return database.update_task(input); });
}

// The caller must have checked `action` with `is_task_action`, because the last line treats every
// word not handled above it as "notify".
ApiResponse task_action_route(DbGuard& db, const std::string& id, std::string_view action,
                              std::string_view body) {
    // Its callers run inside `with_store`, so the task is serialised under the lock here, unlike
    // in `changed_task_answer`.
    const auto task_answer = [](const Result<Task>& task, std::uint16_t status = 200) {
        if (!task) return db_error_response(task.error());
        return ok_response(status, serialize_task_value(*task), true);
    };
    if (action == "defer") {
        auto defer = deserialize_defer_body(body);
        if (!defer) return invalid_body(defer.error());
        // Today is worked out under the same lock as the deferral, so the settings it rests on
        // cannot be changed through that lock in between.
        return with_store(db, [&](Database& database) {
            auto today = routes_today(database);
            if (!today) return db_error_response(today.error());
            return task_answer(database.defer_task(id, trim_unicode_space(defer->mode), *today));
        });
    }
    if (action == "delete") {
        // Neither this action nor "restore" looks at the body, so a malformed one does not stop
        // them.
        return with_store(db, [&](Database& database) {
            if (auto deleted = database.soft_delete_task(id); !deleted) {
                return db_error_response(deleted.error());
            }
            return deleted_answer(id);
        });
    }
    if (action == "restore") {
        return with_store(
            db, [&](Database& database) { return task_answer(database.restore_task(id)); });
    }
    if (action == "complete") {
        // Completing is the default: no body, or a body without `completed`, completes the task.
        // Only an explicit false reopens it. Any body that is not blank must still parse, or the
        // answer is 400.
        bool completed = true;
        if (!is_empty_body(body)) {
            auto parsed = deserialize_complete_body(body);
            if (!parsed) return invalid_body(parsed.error());
            completed = parsed->completed.value_or(true);
        }
        return with_store(db, [&](Database& database) {
            return task_answer(database.set_task_completed(id, completed));
        });
    }
    if (action == "subtasks") {
        auto parsed = deserialize_add_subtask_body(body);
        if (!parsed) return invalid_body(parsed.error());
        return with_store(db, [&](Database& database) {
            auto subtask = database.add_subtask(id, parsed->title);
            if (!subtask) return db_error_response(subtask.error());
            return ok_response(201, serialize_subtask_value(*subtask), true);
        });
    }
    // `handle_focus_notify` takes the store lock itself, so it is called outside `with_store`.
    return handle_focus_notify(db, id, body);  // "notify"
}

ApiResponse agents_list_route(AiSquadStore& squad,
                              const std::unordered_map<std::string, std::string>& query) {
    const auto value = query_value(query, "quiet");
    // Quiet is on unless the value is exactly "0" or "false". The comparison is case-sensitive, so
    // "False", "no" and an empty value all leave it on.
    const bool quiet = !(value && (*value == "0" || *value == "false"));
    auto list = squad.list(quiet);
    if (!list) return error_response(500, "INTERNAL_ERROR", list.error());
    return ok_response(200, serialize_ai_squad_list_value(*list), false);
}

// Works on the AI squad alone and takes no store lock. The status is 200 whether or not the
// session was there before, and the answer counts as a change.
ApiResponse agents_event_route(AiSquadStore& squad, std::string_view body) {
    auto event = deserialize_ai_squad_event_input(body);
    if (!event) return invalid_body(event.error());
    auto session = squad.upsert(*event);
    if (!session) return error_response(500, "INTERNAL_ERROR", session.error());
    return ok_response(200, serialize_ai_squad_session_value(*session), true);
}

// Both prefixes end in "/", so the bare collection path does not match them and is handled by the
// exact comparisons in `route_request`.
constexpr std::string_view kTasksPrefix = "/api/v1/tasks/";
constexpr std::string_view kSubtasksPrefix = "/api/v1/subtasks/";

// These words must stay in step with the branches of `task_action_route`: a word added only here
// would be handled as "notify". The segment is compared undecoded and case-sensitively.
bool is_task_action(std::string_view word) {
    return word == "defer" || word == "delete" || word == "restore" || word == "complete" ||
           word == "subtasks" || word == "notify";
}

}  // namespace

std::unordered_map<std::string, std::string> parse_query(std::string_view query) {
    std::unordered_map<std::string, std::string> pairs;
    // Splitting comes before decoding, so an encoded "%26" or "%3D" stays part of its key or
    // value. "a=1=2" gives "a" the value "1=2", and a bare "flag" gets an empty value.
    for (std::string_view piece : split_segments(query, '&')) {
        if (piece.empty()) continue;
        const std::size_t equals = piece.find('=');
        const std::string_view key = piece.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
        pairs[percent_decode(key, PlusAsSpace::yes)] = percent_decode(value, PlusAsSpace::yes);
    }
    return pairs;
}

std::string_view normalise_path(std::string_view path) {
    while (path.ends_with('/')) path.remove_suffix(1);
    // The result is a view into the caller's text, which must outlive it. A path of slashes only
    // becomes empty and matches no route.
    return path;
}

// Exact paths are tried first, then the two prefixes with an id. A branch that does not match
// falls through, so each unmatched request reaches the single 404 at the end. `path` is a view
// into `request`, which must live until the answer is built.
ApiResponse route_request(const ApiRequest& request, DbGuard& db, AiSquadStore& squad,
                          std::uint16_t port) {
    const std::string_view method = request.method;
    const std::string_view path = normalise_path(request.path);
    std::unordered_map<std::string, std::string> query;
    if (request.query) query = parse_query(*request.query);

    if (method == "GET") {
        if (path == "/api/v1/health") {
            // Health takes neither the store nor the squad lock, so it answers even while a long
            // write is running.
            return ok_response(200, json{{"port", port}, {"status", "ok"}, {"version", kVersion}},
                               false);
        }
        if (path == "/api/v1/agents") return agents_list_route(squad, query);
        if (path == "/api/v1/summary") return handle_summary(db, query_value(query, "date"));
        if (path == "/api/v1/tasks") return list_tasks_route(db, query);
    }
    if (method == "POST") {
        if (path == "/api/v1/agents/event") return agents_event_route(squad, request.body);
        if (path == "/api/v1/focus/notify")
            return handle_focus_notify(db, std::nullopt, request.body);
        if (path == "/api/v1/tasks") return create_task_route(db, request.body);
        if (path == "/api/v1/tasks/batch") return create_batch_route(db, request.body);
    }
    if (path.starts_with(kTasksPrefix)) {
        // "/api/v1/tasks/42/defer" leaves "42/defer", which splits into "42" and "defer". The id
        // is decoded only after the split, so an encoded "%2F" stays inside it, and a "+" in a
        // path remains a plus.
        const auto segments = split_segments(path.substr(kTasksPrefix.size()));
        if (method == "PATCH" && segments.size() == 1 && !segments[0].empty()) {
            return update_task_route(db, percent_decode(segments[0], PlusAsSpace::no),
                                     request.body);
        }
        // The check for an empty first piece sends "/api/v1/tasks//defer" to the 404 instead of
        // passing an empty id to the store.
        if (method == "POST" && segments.size() == 2 && !segments[0].empty() &&
            is_task_action(segments[1])) {
            return task_action_route(db, percent_decode(segments[0], PlusAsSpace::no), segments[1],
                                     request.body);
        }
    } else if (path.starts_with(kSubtasksPrefix)) {
        const auto segments = split_segments(path.substr(kSubtasksPrefix.size()));
        const bool has_id = !segments.empty() && !segments[0].empty();
        if (method == "DELETE" && segments.size() == 1 && has_id) {
            const std::string id = percent_decode(segments[0], PlusAsSpace::no);
            return with_store(db, [&](Database& database) {
                if (auto deleted = database.delete_subtask(id); !deleted) {
                    return db_error_response(deleted.error());
                }
                return deleted_answer(id);
            });
        }
        if (method == "POST" && segments.size() == 2 && has_id && segments[1] == "toggle") {
            // Decoded before the lock is taken, which keeps the locked section down to the store
            // call and its answer.
            const std::string id = percent_decode(segments[0], PlusAsSpace::no);
            return with_store(db, [&](Database& database) {
                auto subtask = database.toggle_subtask(id);
                if (!subtask) return db_error_response(subtask.error());
                return ok_response(200, serialize_subtask_value(*subtask), true);
            });
        }
    }
    return route_not_found(method, path);
}

ApiResponse handle_focus_notify(DbGuard& db, const std::optional<std::string>& path_task_id,
                                std::string_view body) {
    // With no body this default object is used as it is, so a bare POST is valid and takes the
    // fallbacks chosen below.
    NotifyBody notify;
    if (!is_empty_body(body)) {
        auto parsed = deserialize_notify_body(body);
        if (!parsed) return invalid_body(parsed.error());
        notify = std::move(*parsed);
    }
    return with_store(db, [&](Database& database) {
        // Finding the target and changing its state share one lock, so no other holder of it can
        // alter the task in between.
        const std::optional<std::string> id = path_task_id ? path_task_id : notify.task_id;
        auto target = database.resolve_notify_target(id, notify.title);
        if (!target) return db_error_response(target.error());
        // Filled by position, so the order here must follow the members of `SourceMetadata`.
        const SourceMetadata source{notify.source_app, notify.source_bundle_id,
                                    notify.source_window_title, notify.source_pid,
                                    notify.source_cwd};
        // An absent `auto_focus` counts as on, and an absent state becomes "needs_attention" in
        // the call below.
        const auto auto_focus =
            notify.auto_focus.value_or(true) ? Database::AutoFocus::on : Database::AutoFocus::off;
        auto task = database.set_focus_state(*target, notify.state.value_or("needs_attention"),
                                             notify.message, source, auto_focus);
        if (!task) return db_error_response(task.error());
        return ok_response(200, serialize_task_value(*task), true);
    });
}

}  // namespace orvane
