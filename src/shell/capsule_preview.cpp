// The capsule preview window (a click-through look at the capsule while its settings change)
// and extra windows on routes of the packed pages.
#include "common/event_names.h"
#include "config/main_window.h"
#include "platform/work_area.h"
#include "shell/capsule_geometry.h"
#include "shell/main_window_features.h"

namespace orvane {
namespace {

constexpr std::string_view kCapsulePreviewLabel = "capsule-preview";

WindowDefinition capsule_preview_definition() {
    WindowDefinition d;
    d.label = std::string(kCapsulePreviewLabel);
    d.url = "index.html?view=capsule-preview";
    d.title = "青屿待办 · 胶囊预览";
    d.size = {280, 34};
    d.visible = false;
    d.resizable = false;
    d.decorations = false;
    d.transparent = true;
    d.always_on_top = true;
    d.focus = false;
    d.skip_taskbar = true;
    return d;
}

}  // namespace

Result<CapsulePreviewPayload> MainWindowFeatures::show_capsule_preview_window(
    const Settings& settings, CapsulePreviewPayload payload) {
    auto preview = m_desktop.window(kCapsulePreviewLabel);
    if (!preview) {
        auto created = m_desktop.create_window(capsule_preview_definition());
        if (!created) return fail("create capsule-preview window: " + created.error());
        preview = std::move(*created);
        (void)preview->set_focusable(false);
        (void)preview->set_ignore_cursor_events(true);
    }

    auto main = m_desktop.window(kMainWindowLabel);
    const WorkArea area = monitor_work_area(main ? *main : *preview);
    auto side = [](const std::optional<std::int32_t>& v) -> std::optional<double> {
        if (!v) return std::nullopt;
        return static_cast<double>(*v);
    };
    const PreviewPlacement placement = capsule_preview_placement(
        payload.kind, capsule_size(payload.capsule_size), side(settings.capsule_x),
        side(settings.capsule_y), parse_dock_edge(settings.capsule_dock_edge), area);
    // A plain preview shows the stored edge as it is stored.
    payload.dock_edge = payload.kind == "edge_peek"
                            ? std::string(dock_edge_text(placement.dock_edge))
                            : settings.capsule_dock_edge;

    if (auto stored = m_state.capsule_preview.lock()) **stored = payload;
    (void)preview->set_always_on_top(true);
    (void)preview->set_focusable(false);
    (void)preview->set_ignore_cursor_events(true);
    (void)preview->set_size(placement.window.size);
    (void)preview->set_position(placement.window.position);
    show_popup_window(*preview);

    // Once for the preview window, once for the application: every listener hears it twice,
    // and the preview page plays the same scene either way.
    const std::string text = capsule_preview_payload_to_json(payload);
    m_desktop.emit_text(event_name::capsule_preview_data, text);
    m_desktop.emit_text(event_name::capsule_preview_data, text);
    return payload;
}

std::optional<CapsulePreviewPayload> MainWindowFeatures::capsule_preview() const {
    auto stored = m_state.capsule_preview.lock();
    if (!stored) return std::nullopt;
    return **stored;
}

void MainWindowFeatures::hide_capsule_preview() {
    if (auto stored = m_state.capsule_preview.lock()) (*stored)->reset();
    if (auto preview = m_desktop.window(kCapsulePreviewLabel)) (void)preview->hide();
}

Status MainWindowFeatures::open_sub_window(const std::string& label, const std::string& route,
                                           const std::string& title, std::optional<double> width,
                                           std::optional<double> height) {
    if (auto existing = m_desktop.window(label)) {
        (void)existing->show();
        (void)existing->set_focus();
        return {};
    }
    WindowDefinition d;
    d.label = label;
    // Always a page of our own: the route is a path inside the packed pages.
    d.url = route.substr(std::min(route.find_first_not_of('/'), route.size()));
    d.title = title;
    d.size = {width.value_or(520), height.value_or(620)};
    d.decorations = true;
    d.visible = false;
    if (auto created = m_desktop.create_window(d); !created) {
        return fail("create sub window " + label + ": " + created.error());
    }
    return {};
}

}  // namespace orvane
