// The store's readers and the texts kept from their reads.
#include "db/store_readers.h"

namespace orvane {

StoreReaders::StoreReaders(std::filesystem::path db_path, StoreTime time,
                           std::shared_ptr<const std::atomic<std::uint64_t>> commits)
    : m_db_path(std::move(db_path)), m_time(std::move(time)), m_commits(std::move(commits)) {}

Result<Database> StoreReaders::take() {
    {
        std::lock_guard<std::mutex> guard(m_idle_mutex);
        if (!m_idle.empty()) {
            Database reader = std::move(m_idle.back());
            m_idle.pop_back();
            return reader;
        }
    }
    return Database::open_reader(m_db_path, m_time);
}

void StoreReaders::give_back(Database reader) {
    // A reader left inside a transaction (a failed end) would hold its old snapshot.
    if (!reader.connection().in_autocommit()) return;
    std::lock_guard<std::mutex> guard(m_idle_mutex);
    if (m_idle.size() < kMaxIdle) m_idle.push_back(std::move(reader));
}

std::optional<std::uint64_t> StoreReaders::version() const {
    if (!m_commits) return std::nullopt;
    return m_commits->load(std::memory_order_acquire);
}

std::shared_ptr<const std::string> StoreReaders::kept(std::string_view key,
                                                      std::uint64_t version) const {
    std::lock_guard<std::mutex> guard(m_kept_mutex);
    if (version != m_kept_version) return nullptr;
    const auto found = m_kept.find(std::string(key));
    return found == m_kept.end() ? nullptr : found->second;
}

void StoreReaders::keep(std::string key, std::uint64_t version,
                        std::shared_ptr<const std::string> text) {
    std::lock_guard<std::mutex> guard(m_kept_mutex);
    if (version < m_kept_version) return;  // a slow read of an older state
    if (version > m_kept_version) {
        m_kept.clear();
        m_kept_version = version;
    }
    if (m_kept.size() >= kMaxKept && !m_kept.contains(key)) return;
    m_kept[std::move(key)] = std::move(text);
}

}  // namespace orvane
