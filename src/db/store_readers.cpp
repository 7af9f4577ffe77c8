// The store's readers and the texts kept from their reads.
#include "db/store_readers.h"

namespace orvane {

StoreReaders::StoreReaders(std::filesystem::path db_path, StoreTime time,
                           std::shared_ptr<const std::atomic<std::uint64_t>> commits)
    : m_db_path(std::move(db_path)), m_time(std::move(time)), m_commits(std::move(commits)) {}

Result<Database> StoreReaders::take() {
    {
        std::lock_guard<std::mutex> guard(m_idle_mutex);
        if (m_closed) return fail("the store is closed");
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
    if (!m_closed && m_idle.size() < kMaxIdle) m_idle.push_back(std::move(reader));
}

void StoreReaders::close() {
    std::vector<Database> idle;
    {
        std::lock_guard<std::mutex> guard(m_idle_mutex);
        m_closed = true;
        idle.swap(m_idle);
    }
}

std::optional<std::uint64_t> StoreReaders::version() const {
    if (!m_commits) return std::nullopt;
    return m_commits->load(std::memory_order_acquire);
}

StoreReaders::Built StoreReaders::kept_or_built(const std::string& key,
                                                const std::function<Result<std::string>()>& build) {
    const auto run = [&]() -> Built {
        auto text = build();
        if (!text) return fail(text.error());
        return std::make_shared<const std::string>(std::move(*text));
    };
    const std::optional<std::uint64_t> now = version();
    if (!now) return run();

    std::unique_lock<std::mutex> lock(m_kept_mutex);
    for (;;) {
        const auto found = m_kept.find(key);
        if (found == m_kept.end()) break;
        if (found->second.version >= *now) {
            // Kept, or being built by another caller: its text reads a state no older than ours.
            const std::shared_future<Built> text = found->second.text;
            lock.unlock();
            return text.get();
        }
        if (!found->second.building) break;
        // A build of an older state is under way: rather than a second one beside it, wait for
        // it to end; then one of the callers that waited builds the newest state for them all.
        m_built.wait(lock);
    }
    std::erase_if(m_kept, [&](const auto& entry) {
        return entry.second.version < *now && !entry.second.building;
    });
    if (m_kept.size() >= kMaxKept) {
        lock.unlock();
        return run();
    }
    // Read again now that this caller builds: the read begins after every commit counted here,
    // so its text serves every caller that asked since the wait began.
    const std::uint64_t building = version().value_or(*now);
    std::promise<Built> promise;
    const std::shared_future<Built> text = promise.get_future().share();
    m_kept[key] = Kept{building, text, true};
    lock.unlock();

    // Marks the build ended (and forgets it when it failed) and wakes the callers waiting.
    const auto settle = [&](bool keep) {
        {
            std::lock_guard<std::mutex> guard(m_kept_mutex);
            const auto found = m_kept.find(key);
            if (found != m_kept.end() && found->second.version == building &&
                found->second.building) {
                if (keep) {
                    found->second.building = false;
                } else {
                    m_kept.erase(found);
                }
            }
        }
        m_built.notify_all();
    };
    try {
        Built built = run();
        promise.set_value(built);
        settle(built.has_value());
        return built;
    } catch (...) {
        // The callers waiting for this text must not wait for ever.
        promise.set_exception(std::current_exception());
        settle(false);
        throw;
    }
}

}  // namespace orvane
