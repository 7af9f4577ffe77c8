// Reads of the store beside its one writer: read-only connections of their own, each read one
// committed snapshot, and texts built from such reads kept until the writer commits again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/result.h"
#include "db/database.h"

namespace orvane {

class StoreReaders {
  public:
    // Readers of the store file at `db_path`, with the writer's time. `commits` is the writer's
    // commit count (`Database::watch_commits`); without one nothing is kept.
    StoreReaders(std::filesystem::path db_path, StoreTime time,
                 std::shared_ptr<const std::atomic<std::uint64_t>> commits);
    StoreReaders(const StoreReaders&) = delete;
    StoreReaders& operator=(const StoreReaders&) = delete;

    // Runs `body(const Database&)` (returning Result<T>) on a reader of its own, inside one read
    // transaction: every query of the body sees the same committed state, and none waits for the
    // writer. A reader is opened when none is idle; at most `kMaxIdle` are kept between reads.
    template <typename Body>
    auto read(std::string_view step, Body&& body) -> std::invoke_result_t<Body&, const Database&> {
        auto reader = take();
        if (!reader) return fail(step_error(step, reader.error()));
        Database& database = *reader;
        auto result =
            database.transaction(step, step, [&] { return body(std::as_const(database)); });
        give_back(std::move(*reader));
        return result;
    }

    // Closes the idle readers; from now on every read fails with "the store is closed" and a
    // reader that finishes its read is closed instead of kept.
    void close();

    // The store's version: it changes after every commit of the writer, and is read before a
    // read begins. None when the writer's commits cannot be watched.
    std::optional<std::uint64_t> version() const;

    // The text kept under `key` for the store's present version, or else `build`'s text, kept for
    // it. Of the callers that ask for one key at one version, one builds and the others wait for
    // its text, so a change costs one read however many requests are waiting for it. A key is
    // built by one caller at a time: callers that come while an older state's text is being
    // built wait for that build to end, and then one of them builds the newest state for all of
    // them, so writes in a row cost at most one build in progress and one to follow, not one per
    // reader (each of thousands of tasks, with the CPU and memory of each). A failed build is not
    // kept: the callers that waited for it get its error, later ones build again. Without a
    // version nothing is kept and each caller builds.
    using Built = Result<std::shared_ptr<const std::string>>;
    Built kept_or_built(const std::string& key, const std::function<Result<std::string>()>& build);

  private:
    static constexpr std::size_t kMaxIdle = 4;
    // Keys kept at once (the filters of a list, say); texts for further keys are built, not kept.
    static constexpr std::size_t kMaxKept = 16;

    struct Kept {
        std::uint64_t version = 0;
        std::shared_future<Built> text;
        // Whether `text` is still being built; a key has at most one build under way.
        bool building = false;
    };

    Result<Database> take();
    void give_back(Database reader);

    std::filesystem::path m_db_path;
    StoreTime m_time;
    std::shared_ptr<const std::atomic<std::uint64_t>> m_commits;

    std::mutex m_idle_mutex;
    std::vector<Database> m_idle;
    bool m_closed = false;

    std::mutex m_kept_mutex;
    std::unordered_map<std::string, Kept> m_kept;
    // Signalled, with m_kept_mutex, whenever a build ends.
    std::condition_variable m_built;
};

}  // namespace orvane
