// The in-memory tray.
#include "shell/fake_tray.h"

namespace orvane {

// Keeps the tray's items, menu and icon in memory behind one mutex. create_item appends a record
// and returns a handle with the record's index and a shared pointer to the backend, and the
// handle's setters reach that record through update. Records are never removed, so an index stays
// valid as long as the backend lives. Each building step looks for a scripted failure before it
// changes anything.
class FakeTrayItem final : public TrayMenuItem {
  public:
    FakeTrayItem(std::shared_ptr<FakeTrayBackend> owner, std::size_t index)
        : m_owner(std::move(owner)), m_index(index) {}
    // The empty braces become an unset optional, which update takes as "leave the check mark
    // alone".
    void set_text(const std::string& text) override { m_owner->update(m_index, text, {}); }
    void set_checked(bool checked) override { m_owner->update(m_index, {}, checked); }

  private:
    std::shared_ptr<FakeTrayBackend> m_owner;
    std::size_t m_index;
};

std::optional<std::string> FakeTrayBackend::failure(std::string_view step) const {
    auto found = m_failures.find(step);
    if (found == m_failures.end()) return std::nullopt;
    return found->second;
}

Result<std::shared_ptr<TrayMenuItem>> FakeTrayBackend::create_item(std::string_view id,
                                                                   const std::string& text,
                                                                   TrayItemKind kind) {
    std::size_t index = 0;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (auto error = failure(kind == TrayItemKind::separator ? "separator" : "item")) {
            return fail(*error);
        }
        // Taken under the same lock as the push_back, so two threads can't get the same index.
        index = m_items.size();
        m_items.push_back(FakeTrayItemState{std::string(id), kind, text, false, 0});
    }
    // shared_from_this needs a backend already owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    return std::make_shared<FakeTrayItem>(shared_from_this(), index);
}

Status FakeTrayBackend::create_menu(const std::vector<std::shared_ptr<TrayMenuItem>>& entries) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (auto error = failure("menu")) return fail(*error);
    // Entries are created in menu order here, so the menu lists the items as they were made.
    m_menu.clear();
    for (std::size_t i = 0; i < entries.size() && i < m_items.size(); ++i) {
        m_menu.push_back(m_items[i].kind == TrayItemKind::separator ? "-" : m_items[i].id);
    }
    return {};
}

Status FakeTrayBackend::build_icon(TrayIconDefinition definition) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (auto error = failure("icon")) return fail(*error);
    m_icon = std::move(definition);
    return {};
}

void FakeTrayBackend::fail_step(std::string step, std::string error) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_failures[std::move(step)] = std::move(error);
}

// Returns a copy of the first match, so of two separators the earlier one; an unknown id gives a
// default state with an empty id.
FakeTrayItemState FakeTrayBackend::item(std::string_view id) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& item : m_items) {
        if (item.id == id) return item;
    }
    return {};
}

std::vector<std::string> FakeTrayBackend::menu() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_menu;
}

std::optional<TrayIconDefinition> FakeTrayBackend::icon() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_icon;
}

void FakeTrayBackend::click(std::string_view item_id) {
    // The handler is copied under the lock and run after its release, because it may call set_text
    // or set_checked, which lock the same non-recursive mutex.
    std::function<void(std::string_view)> handler;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_icon) handler = m_icon->on_menu_item;
    }
    if (handler) handler(item_id);
}

void FakeTrayBackend::icon_event(TrayIconEvent event) {
    std::function<void(TrayIconEvent)> handler;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_icon) handler = m_icon->on_icon_event;
    }
    if (handler) handler(event);
}

void FakeTrayBackend::update(std::size_t index, const std::optional<std::string>& text,
                             std::optional<bool> checked) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (index >= m_items.size()) return;
    FakeTrayItemState& item = m_items[index];
    if (text) {
        item.text = *text;
        // Counts each call, even one that sets the same text again; the text given at creation is
        // not counted.
        ++item.text_changes;
    }
    if (checked) item.checked = *checked;
}

}  // namespace orvane
