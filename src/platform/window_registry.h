// The open windows of a desktop by label; labels are unique. Safe from any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace orvane {

// The registry maps each label to a shared window behind one mutex. Lookups and lists return
// copies of the shared pointers, so callers work on windows after the lock is released, and a
// window stays alive while someone holds it. A free label reported by check_free may be taken a
// moment later, so add checks again under its own lock and its answer is the one that counts.
std::string window_label_taken(std::string_view label);

template <typename W>
class WindowRegistry {
  public:
    Status check_free(std::string_view label) const {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_windows.count(label) != 0) return fail(window_label_taken(label));
        return {};
    }

    Status add(std::shared_ptr<W> window) {
        std::lock_guard<std::mutex> guard(m_mutex);
        // `window` must not be null. A taken label leaves the registered window in place.
        std::string label = window->label();
        if (m_windows.count(label) != 0) return fail(window_label_taken(label));
        m_windows.emplace(std::move(label), std::move(window));
        return {};
    }

    std::shared_ptr<W> find(std::string_view label) const {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_windows.find(label);
        return it == m_windows.end() ? nullptr : it->second;
    }

    std::vector<std::string> labels() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<std::string> out;
        for (const auto& [label, window] : m_windows) out.push_back(label);
        return out;
    }

    std::vector<std::shared_ptr<W>> all() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<std::shared_ptr<W>> out;
        for (const auto& [label, window] : m_windows) out.push_back(window);
        return out;
    }

    // The caller drops the returned window outside any lock of its own.
    std::shared_ptr<W> remove(std::string_view label) {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_windows.find(label);
        if (it == m_windows.end()) return nullptr;
        // Moved out before the erase, so that W's destructor cannot run under the mutex, where a
        // call back into the registry would deadlock.
        std::shared_ptr<W> gone = std::move(it->second);
        m_windows.erase(it);
        return gone;
    }

    std::vector<std::shared_ptr<W>> remove_all() {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<std::shared_ptr<W>> out;
        for (auto& [label, window] : m_windows) out.push_back(std::move(window));
        m_windows.clear();
        return out;
    }

  private:
    mutable std::mutex m_mutex;
    // std::less<> allows lookups by string_view without building a string.
    std::map<std::string, std::shared_ptr<W>, std::less<>> m_windows;
};

}  // namespace orvane
