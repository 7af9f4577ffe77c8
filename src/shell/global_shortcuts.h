// The three global shortcuts (quick capture, click-through lock, panel/capsule toggle): their
// texts read with the slot's label, registered with the shortcut service and kept in the
// shortcut store, which always says what the service holds for this application.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/guarded.h"
#include "platform/global_shortcuts.h"
#include "records/settings.h"
#include "shell/shell_context.h"

namespace orvane {

// The texts in slot order.
struct ShortcutTexts {
    std::string quick_capture;
    std::string click_through;
    std::string toggle_mode;
};

ShortcutTexts shortcut_texts(const Settings& settings);

// The same combination in the service's terms and in the store's.
Accelerator accelerator_of(const RegisteredShortcut& shortcut);
RegisteredShortcut registered_shortcut(const Accelerator& accelerator);

// "极速录入", "鼠标穿透锁定", "切换面板/胶囊".
std::string_view shortcut_slot_label(ShortcutSlot slot);

// "{label} 快捷键无效 ({text}): {err}" with the text as received when it does not read.
Result<RegisteredShortcut> parse_shortcut(std::string_view text, std::string_view label);

enum class OnRefusal {
    // Refused slots stay empty; the others stay registered (start-up).
    keep_the_rest,
    // Any refusal registers the previous set again and leaves the store as it was (rebinding).
    restore_previous,
};

// Reads the three texts (the first fault ends it, nothing changed), refuses two equal ones
// ("3 个全局快捷键不能重复"), then replaces every registration of this application by the new
// set. Refusals are "{label} 快捷键已被系统或其他应用占用 ({err})", joined by "；". Without a
// service (it could not be started) it fails after the texts were checked. On success, the set
// that was registered before (none when the store could not be read). `status`, when given,
// receives what became of each slot whenever the new set stands (not after a rollback).
Result<std::optional<ShortcutSlots>> register_shortcuts(GlobalShortcuts* service,
                                                        Guarded<ShortcutSlots>& store,
                                                        const ShortcutTexts& texts,
                                                        OnRefusal on_refusal,
                                                        ShortcutStatus* status = nullptr);

// Registers `previous` again in place of whatever is registered now, and stores what took.
void restore_shortcuts(GlobalShortcuts& service, Guarded<ShortcutSlots>& store,
                       const ShortcutSlots& previous);

// The start-up registration from the settings read at start-up. `service` is the started
// service or why it could not start. Returns the warning line for standard error, if any:
// "Failed to init global shortcut plugin: {}" or "Shortcut registration warning: {}".
// `status`, when given, says for each slot whether it took and why not, so that the pages never
// show a refused shortcut as working.
std::optional<std::string> setup_global_shortcuts(const Result<GlobalShortcuts*>& service,
                                                  Guarded<ShortcutSlots>& store,
                                                  const Settings& settings,
                                                  Guarded<ShortcutStatus>* status = nullptr);

// What the pages are told, keys in byte order: per slot key {"error": the refusal or null,
// "registered": bool, "shortcut": the text it was given}.
nlohmann::json shortcut_status_json(const ShortcutStatus& status);

}  // namespace orvane
