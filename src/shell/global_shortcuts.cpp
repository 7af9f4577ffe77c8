// Registration of the three global shortcuts, with rollback when a rebinding is refused.
#include "shell/global_shortcuts.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "common/try.h"
#include "common/unicode_text.h"

namespace orvane {

namespace {

// Parses the three shortcut texts, registers them with the service and keeps the slots that took
// in a guarded store. register_shortcuts checks the texts before it drops the old registrations,
// so an invalid or repeated shortcut leaves the service as it was. On success it returns the
// earlier slots, which restore_shortcuts can put back. setup_global_shortcuts runs the same path
// but keeps partial success, and turns errors into a warning and a status for each slot. The slot,
// text and status arrays share the order of kSlots, so one index means the same slot in each.
constexpr std::array<ShortcutSlot, 3> kSlots = {
    ShortcutSlot::quick_capture, ShortcutSlot::click_through, ShortcutSlot::toggle_mode};

std::string join_refusals(const std::vector<std::string>& refusals) {
    std::string joined;
    for (const std::string& refusal : refusals) {
        if (!joined.empty()) joined += "；";
        joined += refusal;
    }
    return joined;
}

// Every registration of this application replaced by the non-empty slots of `set`; what took.
ShortcutSlots register_set(GlobalShortcuts& service, const ShortcutSlots& set) {
    service.unregister_all();
    ShortcutSlots registered;
    for (std::size_t i = 0; i < set.size(); ++i) {
        // A refused slot stays empty in the result, so the caller learns what is really registered
        // rather than what was asked for.
        if (set[i] && service.register_shortcut(accelerator_of(*set[i]))) registered[i] = set[i];
    }
    return registered;
}

void store_slots(Guarded<ShortcutSlots>& store, const ShortcutSlots& slots) {
    if (auto stored = store.lock()) **stored = slots;
}

}  // namespace

Accelerator accelerator_of(const RegisteredShortcut& shortcut) {
    return Accelerator{shortcut.modifiers, shortcut.keysym};
}

RegisteredShortcut registered_shortcut(const Accelerator& accelerator) {
    return RegisteredShortcut{accelerator.modifiers, accelerator.keysym};
}

ShortcutTexts shortcut_texts(const Settings& settings) {
    return ShortcutTexts{settings.shortcut_quick_capture, settings.shortcut_click_through,
                         settings.shortcut_toggle_mode};
}

std::string_view shortcut_slot_label(ShortcutSlot slot) {
    switch (slot) {
        case ShortcutSlot::quick_capture:
            return "极速录入";
        case ShortcutSlot::click_through:
            return "鼠标穿透锁定";
        case ShortcutSlot::toggle_mode:
            return "切换面板/胶囊";
    }
    return "";
}

// Surrounding space is ignored for parsing, but the error quotes the text as it was given, after
// the slot's label.
Result<RegisteredShortcut> parse_shortcut(std::string_view text, std::string_view label) {
    auto parsed = parse_accelerator(trim_unicode_space(text));
    if (!parsed) {
        return fail(std::string(label) + " 快捷键无效 (" + std::string(text) +
                    "): " + parsed.error());
    }
    return registered_shortcut(*parsed);
}

Result<std::optional<ShortcutSlots>> register_shortcuts(GlobalShortcuts* service,
                                                        Guarded<ShortcutSlots>& store,
                                                        const ShortcutTexts& texts,
                                                        OnRefusal on_refusal,
                                                        ShortcutStatus* status) {
    const std::array<const std::string*, 3> given = {&texts.quick_capture, &texts.click_through,
                                                     &texts.toggle_mode};
    std::array<RegisteredShortcut, 3> wanted;
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        ORVANE_TRY(parsed, parse_shortcut(*given[i], shortcut_slot_label(kSlots[i])));
        wanted[i] = parsed;
    }
    // Compares parsed shortcuts, not texts, so two spellings with the same modifiers and keysym
    // count as equal.
    if (wanted[0] == wanted[1] || wanted[0] == wanted[2] || wanted[1] == wanted[2]) {
        return fail("3 个全局快捷键不能重复");
    }
    if (service == nullptr) return fail("the global shortcut service is not running");

    // Copied before the store is overwritten, since it serves both the rollback and the return
    // value. It stays empty when the store can't be locked, and a rollback then registers nothing.
    std::optional<ShortcutSlots> previous;
    if (auto stored = store.lock()) previous = **stored;

    // All old shortcuts go first, so that two slots can swap: the first could not take the
    // second's combination while that was still registered.
    service->unregister_all();
    ShortcutSlots registered;
    ShortcutStatus outcome;
    std::vector<std::string> refusals;
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        outcome[i].text = *given[i];
        // A refusal doesn't end the loop, so the final message lists every refused slot and the
        // others still get their try.
        if (auto taken = service->register_shortcut(accelerator_of(wanted[i])); !taken) {
            outcome[i].refusal = std::string(shortcut_slot_label(kSlots[i])) +
                                 " 快捷键已被系统或其他应用占用 (" + taken.error() + ")";
            refusals.push_back(outcome[i].refusal);
        } else {
            registered[i] = wanted[i];
            outcome[i].registered = true;
        }
    }
    // Returns before the store and the status are written, so the store goes on holding the
    // previous slots.
    if (!refusals.empty() && on_refusal == OnRefusal::restore_previous) {
        register_set(*service, previous.value_or(ShortcutSlots{}));
        return fail(join_refusals(refusals));
    }
    // Reached with refusals too under keep_the_rest. If only the second slot is refused, the store
    // holds the first and third, the status shows all three, and the result is still a failure
    // carrying one message.
    store_slots(store, registered);
    if (status != nullptr) *status = outcome;
    if (!refusals.empty()) return fail(join_refusals(refusals));
    return previous;
}

// Stores what the service accepted this time, which can be fewer slots than `previous` if a
// combination has been taken meanwhile.
void restore_shortcuts(GlobalShortcuts& service, Guarded<ShortcutSlots>& store,
                       const ShortcutSlots& previous) {
    store_slots(store, register_set(service, previous));
}

// Returns a warning instead of failing; no value means that all three shortcuts were registered.
std::optional<std::string> setup_global_shortcuts(const Result<GlobalShortcuts*>& service,
                                                  Guarded<ShortcutSlots>& store,
                                                  const Settings& settings,
                                                  Guarded<ShortcutStatus>* status) {
    const ShortcutTexts texts = shortcut_texts(settings);
    ShortcutStatus outcome;
    // Nothing was registered: every slot is refused with the one reason.
    const auto none_registered = [&](const std::string& reason) {
        const std::array<const std::string*, 3> given = {&texts.quick_capture, &texts.click_through,
                                                         &texts.toggle_mode};
        for (std::size_t i = 0; i < outcome.size(); ++i) outcome[i] = {*given[i], false, reason};
    };
    std::optional<std::string> warning;
    if (!service) {
        none_registered(service.error());
        warning = "Failed to init global shortcut plugin: " + service.error();
    } else if (auto registered =
                   register_shortcuts(*service, store, texts, OnRefusal::keep_the_rest, &outcome);
               !registered) {
        // A text that does not read, or two equal ones, stop before anything is registered.
        if (std::none_of(outcome.begin(), outcome.end(),
                         [](const ShortcutSlotStatus& slot) { return !slot.text.empty(); })) {
            // register_shortcuts hands over its outcome only after trying the slots, so texts that
            // are all empty show that it stopped earlier. Each slot then carries the same reason.
            none_registered(registered.error());
        }
        warning = "Shortcut registration warning: " + registered.error();
    }
    // Written on success as well, so the status covers every way through the code above.
    if (status != nullptr) {
        if (auto stored = status->lock()) **stored = outcome;
    }
    return warning;
}

// A slot without a refusal gets a null error rather than an empty string, for example {"error":
// null, "registered": true, "shortcut": "Ctrl+K"}.
nlohmann::json shortcut_status_json(const ShortcutStatus& status) {
    nlohmann::json slots = nlohmann::json::object();
    for (std::size_t i = 0; i < status.size(); ++i) {
        const ShortcutSlotStatus& slot = status[i];
        slots[std::string(kShortcutSlotKeys[i])] = {
            {"error",
             slot.refusal.empty() ? nlohmann::json(nullptr) : nlohmann::json(slot.refusal)},
            {"registered", slot.registered},
            {"shortcut", slot.text},
        };
    }
    return slots;
}

}  // namespace orvane
