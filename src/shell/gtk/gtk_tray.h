// The tray on the Linux desktop: an Ayatana AppIndicator with a GtkMenu. The desktop reports no
// left click and shows no tooltip: a left click opens the menu, a middle click (secondary
// activation) runs the primary item, and the title carries the tooltip text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/tray.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _AppIndicator AppIndicator;

namespace orvane {

class GtkTrayItem;

// Built on the main loop's thread; item setters may come from any thread and are carried
// over to it.
class GtkTrayBackend final : public TrayBackend,
                             public std::enable_shared_from_this<GtkTrayBackend> {
  public:
    GtkTrayBackend() = default;
    ~GtkTrayBackend() override;
    GtkTrayBackend(const GtkTrayBackend&) = delete;
    GtkTrayBackend& operator=(const GtkTrayBackend&) = delete;

    Result<std::shared_ptr<TrayMenuItem>> create_item(std::string_view id, const std::string& text,
                                                      TrayItemKind kind) override;
    Status create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& entries) override;
    Status build_icon(TrayIconDefinition definition) override;

    // The menu as built (null before), for checks on a real display.
    GtkWidget* menu_widget() const { return m_menu; }
    AppIndicator* indicator() const { return m_indicator; }

  private:
    friend class GtkTrayItem;
    void item_activated(const std::string& id);

    std::vector<std::shared_ptr<GtkTrayItem>> m_items;
    GtkWidget* m_menu = nullptr;          // one reference owned
    AppIndicator* m_indicator = nullptr;  // one reference owned
    TrayIconDefinition m_definition;
};

}  // namespace orvane
