// An in-memory tray for tests: records every item with its text and check mark, can fail at a
// chosen step, and lets a test click items and the icon as the user would.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/tray.h"

namespace orvane {

struct FakeTrayItemState {
    std::string id;
    TrayItemKind kind = TrayItemKind::text;
    std::string text;
    bool checked = false;
    int text_changes = 0;
};

class FakeTrayBackend final : public TrayBackend,
                              public std::enable_shared_from_this<FakeTrayBackend> {
  public:
    Result<std::shared_ptr<TrayMenuItem>> create_item(std::string_view id, const std::string& text,
                                                      TrayItemKind kind) override;
    Status create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& entries) override;
    Status build_icon(TrayIconDefinition definition) override;

    // ---- test controls ----
    // The step ("item", "separator", "menu", "icon") fails with `error` from now on.
    void fail_step(std::string step, std::string error);
    // The state of the item with this id (the two separators have the id "").
    FakeTrayItemState item(std::string_view id) const;
    // Ids of the built menu, top to bottom ("-" for a separator); empty before the menu.
    std::vector<std::string> menu() const;
    std::optional<TrayIconDefinition> icon() const;
    // Runs the icon's handlers as the desktop would (on the calling thread).
    void click(std::string_view item_id);
    void icon_event(TrayIconEvent event);

  private:
    friend class FakeTrayItem;
    void update(std::size_t index, const std::optional<std::string>& text,
                std::optional<bool> checked);
    std::optional<std::string> failure(std::string_view step) const;  // m_mutex held

    mutable std::mutex m_mutex;
    std::vector<FakeTrayItemState> m_items;
    std::vector<std::string> m_menu;
    std::optional<TrayIconDefinition> m_icon;
    std::map<std::string, std::string, std::less<>> m_failures;
};

}  // namespace orvane
