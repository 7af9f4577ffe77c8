// The tray icon behind an interface: a backend creates the menu items, the menu and the icon;
// the application keeps the four item handles in TrayMenuState and only retitles them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/guarded.h"
#include "common/result.h"

namespace orvane {

enum class TrayItemKind { text, check, separator };

// One entry of the tray menu. Setters may be called from any thread and never fail visibly:
// the backend carries them over to its own thread.
class TrayMenuItem {
  public:
    virtual ~TrayMenuItem() = default;
    virtual void set_text(const std::string& text) = 0;
    // Sets the check mark without running the item's own click handler.
    virtual void set_checked(bool checked) = 0;
};

// Icon events as the backend reports them; only a left click released over the icon acts.
enum class TrayIconEvent { left_click_up, other };

struct TrayIconDefinition {
    std::string id;
    std::string tooltip;
    // A theme icon name or an image path; empty for the application's own icon.
    std::string icon;
    bool menu_on_left_click = false;
    std::function<void(std::string_view item_id)> on_menu_item;
    std::function<void(TrayIconEvent)> on_icon_event;
};

class TrayBackend {
  public:
    virtual ~TrayBackend() = default;
    virtual Result<std::shared_ptr<TrayMenuItem>> create_item(std::string_view id,
                                                              const std::string& text,
                                                              TrayItemKind kind) = 0;
    // The menu of the given entries, top to bottom.
    virtual Status create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& entries) = 0;
    // The icon with the menu created last; kept alive by the backend for the rest of the run.
    virtual Status build_icon(TrayIconDefinition definition) = 0;
};

// The four items the menu's texts are set on, in their menu order.
struct TrayMenuHandles {
    std::shared_ptr<TrayMenuItem> primary_window_action;
    std::shared_ptr<TrayMenuItem> quick_capture;
    std::shared_ptr<TrayMenuItem> presentation_dnd;
    std::shared_ptr<TrayMenuItem> quit;
    // Keeps the backend (and with it the icon) alive as long as the handles are kept.
    std::shared_ptr<TrayBackend> backend;
};

// Empty until the tray is built; filled once and kept for the rest of the run.
using TrayMenuState = Guarded<std::optional<TrayMenuHandles>>;

}  // namespace orvane
