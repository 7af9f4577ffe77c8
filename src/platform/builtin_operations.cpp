// Built-in window, app, event, notification and message-box operations of the desktop.
#include "platform/builtin_operations.h"

#include <atomic>

#include "common/try.h"
#include "config/capabilities.h"
#include "config/identity.h"
#include "platform/desktop.h"

namespace orvane {
namespace {

// Fills a table from operation name to closure when BuiltinOperations is constructed, and answers
// each call by looking its name up there. Window operations first resolve their target window,
// then decode arguments, call the Window method and turn its Result or Status into a CommandResult
// through to_answer. Dragging, notifications and message boxes finish later, so their callbacks
// hold a copy of the Reply. The closures share m_desktop through `this`, which ties them to the
// object that registered them.
json position_json(const PhysicalPosition& p) { return json{{"x", p.x}, {"y", p.y}}; }
json size_json(const PhysicalSize& s) { return json{{"width", s.width}, {"height", s.height}}; }

json rect_json(const PhysicalRect& r) {
    return json{{"position", position_json({r.x, r.y})}, {"size", size_json({r.width, r.height})}};
}

// No monitor is a successful answer of JSON null, not an error. Otherwise the bounds give
// `position` and `size` at the top level, while the work area is nested as a rectangle of its own.
json monitor_json(const std::optional<Monitor>& monitor) {
    if (!monitor) return nullptr;
    json out = rect_json(monitor->bounds);
    out["name"] = monitor->name;
    out["workArea"] = rect_json(monitor->work_area);
    out["scaleFactor"] = monitor->scale_factor;
    return out;
}

// `encode` runs only on success; an error passes through with its text unchanged. Callers name T
// explicitly, since a lambda or plain function converts to the std::function parameter only when T
// need not be deduced from it.
template <typename T>
CommandResult to_answer(Result<T> result, const std::function<json(const T&)>& encode) {
    if (!result) return fail(result.error());
    return CommandValue(encode(*result));
}

// An operation without a result answers JSON null, so the page still gets a success reply.
CommandResult to_answer(const Status& status) {
    if (!status) return fail(status.error());
    return CommandValue(json(nullptr));
}

// {"value": {"width": w, "height": h}} or {"value": null} where `nullable`.
Result<std::optional<LogicalSize>> size_argument(const CommandCall& call, bool nullable) {
    CommandArgs args(call);
    const json* value = args.find("value");
    if (value == nullptr)
        return fail(invalid_args("value", call.name, missing_required_key(call.name, "value")));
    // Null becomes an empty optional inside a successful Result, which callers must keep apart
    // from a failed one. When not nullable, null falls through to the object check and is refused
    // as a type error.
    if (nullable && value->is_null()) return std::optional<LogicalSize>();
    if (!value->is_object())
        return fail(invalid_args("value", call.name, invalid_type(*value, "a size")));
    // Wraps the nested object as the arguments of a call with the same name, so CommandArgs can
    // decode its fields. With {"value": {"width": 800}} the error therefore names `height` and the
    // original command.
    CommandCall inner{call.window_label, call.name, *value};
    CommandArgs fields(inner);
    ORVANE_TRY(width, fields.number("width"));
    ORVANE_TRY(height, fields.number("height"));
    return std::optional<LogicalSize>(LogicalSize{width, height});
}

Result<LogicalPosition> position_argument(const CommandCall& call) {
    CommandArgs args(call);
    const json* value = args.find("value");
    if (value == nullptr)
        return fail(invalid_args("value", call.name, missing_required_key(call.name, "value")));
    // Null has no special meaning here, unlike in a nullable size: it fails this check as a type
    // error. The coordinates read below have no range check, so negative ones are passed on.
    if (!value->is_object())
        return fail(invalid_args("value", call.name, invalid_type(*value, "a position")));
    CommandCall inner{call.window_label, call.name, *value};
    CommandArgs fields(inner);
    ORVANE_TRY(x, fields.number("x"));
    ORVANE_TRY(y, fields.number("y"));
    return LogicalPosition{x, y};
}

}  // namespace

std::string operation_not_supported(std::string_view operation) {
    return std::string(operation) + " is not supported on this platform";
}

// The registered closures keep `this`, so the object must stay at its address for as long as they
// can run, and the Desktop must outlive it.
BuiltinOperations::BuiltinOperations(Desktop& desktop) : m_desktop(desktop) {
    add_window_ops();
    add_app_ops();
    add_event_ops();
    add_notification_ops();
    add_dialog_ops();
}

// Stores the body under the prefixed name, which is the full name a page sends. emplace keeps an
// existing entry, so adding the same operation twice leaves the first body in place.
void BuiltinOperations::add(std::string_view operation, Operation body) {
    m_operations.emplace(std::string(kBuiltinPrefix) + std::string(operation), std::move(body));
}

// Expects the full name with its prefix, because that is how add() stores the keys; a bare
// `window|show` is not found.
bool BuiltinOperations::supports(std::string_view operation) const {
    return m_operations.find(std::string(operation)) != m_operations.end();
}

void BuiltinOperations::run(const CommandCall& call, Reply reply) const {
    auto it = m_operations.find(call.name);
    if (it == m_operations.end()) {
        reply(fail(operation_not_supported(call.name)));
        return;
    }
    it->second(call, reply);
}

// The helpers that capture by reference are used only while this method runs. The closures they
// store capture the method pointer and target_window by value, since those locals are gone by the
// time a page calls.
void BuiltinOperations::add_window_ops() {
    // The target window: the caller unless `label` names another.
    auto target_window = [this](const CommandCall& call) -> Result<std::shared_ptr<Window>> {
        // An absent or null `label` means the caller; a label of another type is an error. The
        // window is looked up on each call, not at registration: a call from `main` with label
        // `settings` acts on `settings`, and fails if the Desktop has no such window then.
        ORVANE_TRY(label, CommandArgs(call).optional_text("label"));
        std::string target = label.value_or(call.window_label);
        std::shared_ptr<Window> window = m_desktop.window(target);
        if (window == nullptr) return fail("window `" + target + "` not found");
        return window;
    };
    // Adapts a body that returns its result at once to the stored Operation form. A failed lookup
    // is answered before the body runs, and the local shared_ptr keeps the window alive until the
    // body has returned.
    auto on_window = [target_window](
                         std::function<CommandResult(Window&, const CommandCall&)> body) {
        return
            [target_window, body = std::move(body)](const CommandCall& call, const Reply& reply) {
                // Holds a Result around a shared_ptr, hence the double dereference below: the
                // first unwraps the Result, the second reaches the Window.
                auto window = target_window(call);
                if (!window) return reply(fail(window.error()));
                reply(body(**window, call));
            };
    };
    using W = Window;
    using C = const CommandCall&;
    auto status_op = [&](std::string_view name, Status (W::*op)()) {
        add(std::string("window|") + std::string(name),
            on_window([op](W& w, C) { return to_answer((w.*op)()); }));
    };
    status_op("show", &W::show);
    status_op("hide", &W::hide);
    status_op("set_focus", &W::set_focus);
    // Answers when the drag ends, so that a page awaiting it knows the window has come to rest.
    add("window|start_dragging", [target_window](const CommandCall& call, const Reply& reply) {
        // This operation bypasses on_window because its answer comes later. The callback owns a
        // copy of the reply; if it is destroyed uncalled and no other copy is left, the reply's
        // shared state answers with an error.
        auto window = target_window(call);
        if (!window) return reply(fail(window.error()));
        (*window)->start_dragging([reply](Status ended) { reply(to_answer(ended)); });
    });

    auto flag_query = [&](std::string_view name, Result<bool> (W::*op)()) {
        add(std::string("window|") + std::string(name), on_window([op](W& w, C) {
                return to_answer<bool>((w.*op)(), [](const bool& b) { return json(b); });
            }));
    };
    flag_query("is_visible", &W::is_visible);
    flag_query("is_focused", &W::is_focused);
    flag_query("is_resizable", &W::is_resizable);
    flag_query("is_always_on_top", &W::is_always_on_top);
    flag_query("is_decorated", &W::is_decorated);

    auto flag_setter = [&](std::string_view name, Status (W::*op)(bool)) {
        add(std::string("window|") + std::string(name), on_window([op](W& w, C call) {
                // `value` is required and must be a JSON boolean. A missing key, null or 1 is
                // answered with an error and the window is not touched.
                auto value = CommandArgs(call).boolean("value");
                // The explicit CommandResult gives both returns of the lambda the same type, which
                // return type deduction demands.
                if (!value) return CommandResult(fail(value.error()));
                return to_answer((w.*op)(*value));
            }));
    };
    flag_setter("set_resizable", &W::set_resizable);
    flag_setter("set_ignore_cursor_events", &W::set_ignore_cursor_events);

    add("window|set_size", on_window([](W& w, C call) {
            auto size = size_argument(call, false);
            if (!size) return CommandResult(fail(size.error()));
            // The first dereference unwraps the Result, the second the optional. The second relies
            // on `false` above: a successful size_argument then always holds a size.
            return to_answer(w.set_size(**size));
        }));
    add("window|set_min_size", on_window([](W& w, C call) {
            auto size = size_argument(call, true);
            if (!size) return CommandResult(fail(size.error()));
            // Only the Result is unwrapped, so a null `value` reaches the window as an empty
            // optional instead of a size. set_max_size below works the same way.
            return to_answer(w.set_min_size(*size));
        }));
    add("window|set_max_size", on_window([](W& w, C call) {
            auto size = size_argument(call, true);
            if (!size) return CommandResult(fail(size.error()));
            return to_answer(w.set_max_size(*size));
        }));
    add("window|set_position", on_window([](W& w, C call) {
            auto position = position_argument(call);
            if (!position) return CommandResult(fail(position.error()));
            return to_answer(w.set_position(*position));
        }));

    // These queries answer physical coordinates, while set_position and set_size take logical
    // ones. A page can't assume that a value read here may be sent back unchanged.
    auto position_query = [&](std::string_view name, Result<PhysicalPosition> (W::*op)()) {
        add(std::string("window|") + std::string(name), on_window([op](W& w, C) {
                return to_answer<PhysicalPosition>((w.*op)(), position_json);
            }));
    };
    position_query("outer_position", &W::outer_position);
    position_query("inner_position", &W::inner_position);
    auto size_query = [&](std::string_view name, Result<PhysicalSize> (W::*op)()) {
        add(std::string("window|") + std::string(name),
            on_window([op](W& w, C) { return to_answer<PhysicalSize>((w.*op)(), size_json); }));
    };
    size_query("outer_size", &W::outer_size);
    size_query("inner_size", &W::inner_size);

    add("window|scale_factor", on_window([](W& w, C) {
            return to_answer<double>(w.scale_factor(), [](const double& s) { return json(s); });
        }));
    add("window|title", on_window([](W& w, C) {
            return to_answer<std::string>(w.title(), [](const std::string& t) { return json(t); });
        }));
    using MaybeMonitor = std::optional<Monitor>;
    add("window|current_monitor", on_window([](W& w, C) {
            return to_answer<MaybeMonitor>(w.current_monitor(), monitor_json);
        }));
    add("window|primary_monitor", on_window([](W& w, C) {
            return to_answer<MaybeMonitor>(w.primary_monitor(), monitor_json);
        }));

    // Fixed answers of a window that is never maximised, minimised or full-screen here.
    for (std::string_view name :
         {"is_closable", "is_maximizable", "is_minimizable", "is_enabled"}) {
        // Even a fixed answer goes through on_window, so a `label` that names no window is still
        // an error rather than `true`.
        add(std::string("window|") + std::string(name),
            on_window([](W&, C) { return CommandResult(CommandValue(json(true))); }));
    }
    for (std::string_view name : {"is_maximized", "is_minimized", "is_fullscreen"}) {
        add(std::string("window|") + std::string(name),
            on_window([](W&, C) { return CommandResult(CommandValue(json(false))); }));
    }
    // Registered without on_window, as it has no target window: a `label` argument is ignored.
    add("window|get_all_windows",
        [this](C, const Reply& reply) { reply(CommandValue(json(m_desktop.window_labels()))); });
}

void BuiltinOperations::add_app_ops() {
    // The value is fixed at registration and copied into the closure, so later calls depend on no
    // outside state.
    auto constant = [&](std::string_view name, json value) {
        add(std::string("app|") + std::string(name),
            [value](const CommandCall&, const Reply& reply) { reply(CommandValue(value)); });
    };
    constant("version", std::string(kVersion));
    constant("shell_version", std::string(kVersion));
    constant("name", std::string(kProductName));
    constant("identifier", std::string(kIdentifier));
    constant("supports_multiple_windows", true);
}

void BuiltinOperations::add_event_ops() {
    // Listeners live in the page; the native side keeps no subscription list and sends every
    // event to every window. Listening only hands out the page's listener id.
    auto next_id = std::make_shared<std::atomic<long long>>(1);
    // The counter is shared by all windows and event names and starts at 1, so the first two
    // successful calls answer 1 and 2. It sits behind a shared_ptr because an atomic can't be
    // copied, while a std::function needs a copyable closure.
    add("event|listen", [next_id](const CommandCall& call, const Reply& reply) {
        auto event = CommandArgs(call).text("event");
        if (!event) return reply(fail(event.error()));
        reply(CommandValue(json(next_id->fetch_add(1))));
    });
    add("event|unlisten", [](const CommandCall& call, const Reply& reply) {
        // Only the presence and type of `event` are checked. No listener id is read, and there is
        // no native entry to remove.
        auto event = CommandArgs(call).text("event");
        if (!event) return reply(fail(event.error()));
        reply(CommandValue(json(nullptr)));
    });
}

void BuiltinOperations::add_notification_ops() {
    // Desktop notifications need no permission here.
    auto granted = [](const CommandCall&, const Reply& reply) {
        reply(CommandValue(json("granted")));
    };
    add("notification|request_permission", granted);
    add("notification|permission_state", granted);
    add("notification|is_permission_granted",
        [](const CommandCall&, const Reply& reply) { reply(CommandValue(json(true))); });
    // One closure serves both names registered below. It checks that `options` is an object before
    // decoding the fields inside it.
    auto notify = [this](const CommandCall& call, const Reply& reply) {
        const json* options = CommandArgs(call).find("options");
        if (options == nullptr) {
            return reply(fail(
                invalid_args("options", call.name, missing_required_key(call.name, "options"))));
        }
        if (!options->is_object()) {
            return reply(fail(invalid_args("options", call.name, invalid_type(*options, "a map"))));
        }
        CommandCall inner{call.window_label, call.name, *options};
        auto title = CommandArgs(inner).text("title");
        if (!title) return reply(fail(title.error()));
        // A missing or null body becomes an empty string, while a missing title is refused above.
        // A body of another type is an error.
        auto body = CommandArgs(inner).optional_text("body");
        if (!body) return reply(fail(body.error()));
        // The page is answered when the callback runs, not when show() returns; the captured reply
        // copy keeps the call open until then.
        m_desktop.notifications().show({*title, body->value_or("")},
                                       [reply](Status shown) { reply(to_answer(shown)); });
    };
    add("notification|notify", notify);
    add("notification|show", notify);
}

void BuiltinOperations::add_dialog_ops() {
    add("dialog|message", [this](const CommandCall& call, const Reply& reply) {
        CommandArgs args(call);
        // Arguments are decoded in a fixed order and the first bad one is answered, so a call with
        // several mistakes reports just one. Every refusal in this closure happens before ask(),
        // so no box is shown for it.
        auto message = args.text("message");
        if (!message) return reply(fail(message.error()));
        auto title = args.optional_text("title");
        if (!title) return reply(fail(title.error()));
        auto kind = args.optional_text("kind");
        if (!kind) return reply(fail(kind.error()));
        auto buttons = args.optional_text("buttons");
        if (!buttons) return reply(fail(buttons.error()));

        MessageBox box;
        box.message = *message;
        box.title = title->value_or("");
        // The parent is the calling window; unlike the window operations, this one reads no
        // `label`.
        box.parent_label = call.window_label;
        // An absent or null kind counts as `info`. That name has no assignment of its own and
        // leaves box.kind as MessageBox initialises it; a name outside the three is refused.
        std::string k = kind->value_or("info");
        if (k == "warning") {
            box.kind = MessageKind::Warning;
        } else if (k == "error") {
            box.kind = MessageKind::Error;
        } else if (k != "info") {
            return reply(fail(invalid_args("kind", call.name, "unknown message kind `" + k + "`")));
        }
        // The names are matched with their case: `YesNo` is accepted, `yesno` is refused. An
        // absent or null value means `Ok`.
        std::string b = buttons->value_or("Ok");
        if (b == "Ok") {
            box.buttons = MessageButtons::Ok;
        } else if (b == "OkCancel") {
            box.buttons = MessageButtons::OkCancel;
        } else if (b == "YesNo") {
            box.buttons = MessageButtons::YesNo;
        } else if (b == "YesNoCancel") {
            box.buttons = MessageButtons::YesNoCancel;
        } else {
            return reply(fail(invalid_args("buttons", call.name, "unknown buttons `" + b + "`")));
        }
        // The box is answered through a callback, so the reply is captured by value. Success
        // carries the answer as a JSON string, and a failed dialog becomes an error answer.
        m_desktop.dialogs().ask(box, [reply](Result<std::string> answer) {
            if (!answer) return reply(fail(answer.error()));
            reply(CommandValue(json(*answer)));
        });
    });
}

}  // namespace orvane
