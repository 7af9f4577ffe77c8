// The AI squad: agents' working sessions kept in memory, how a report creates or updates one,
// promotion, the drop of short chats, pruning and the order of a listing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "common/clock.h"
#include "common/guarded.h"
#include "common/result.h"
#include "records/ai_squad.h"

namespace orvane {

inline constexpr const char* kAiSquadLockPoisoned = "ai_squad lock poisoned";

// The table behind the store's lock. Iteration order is free; nothing depends on it.
struct AiSquadTable {
    std::unordered_map<std::string, AiSquadSession> sessions;
    std::uint64_t filtered_short_chat_count = 0;  // saturating, never reset while running
};

// Whole Unix seconds of the clock; instants before 1970 count as 0.
std::uint64_t unix_seconds(const Clock& clock);

// Applies one report at `now` and returns the session as it stands after it, also when the
// report removed it as a short chat. The caller holds the lock.
AiSquadSession upsert_ai_squad_session(AiSquadTable& table, const AiSquadEventInput& event,
                                       std::uint64_t now);
// Prunes stale sessions, refreshes running ones, filters (quiet: promoted only) and sorts.
AiSquadList build_ai_squad_list(AiSquadTable& table, bool quiet, std::uint64_t now);

// The status a report's word stands for; unknown words and none mean running.
AiSquadStatus ai_squad_status_from_word(const std::optional<std::string>& word);
// The last name of a working directory (either separator); none for a root, "" or "..".
std::optional<std::string> last_path_name(std::string_view path);

// The store shared by the native commands and the local API's connection threads.
class AiSquadStore {
  public:
    explicit AiSquadStore(std::shared_ptr<const Clock> clock = system_clock())
        : m_clock(std::move(clock)) {}

    Result<AiSquadSession> upsert(const AiSquadEventInput& event);
    Result<AiSquadList> list(bool quiet);
    // Removes the entry keyed exactly by the id; the short-chat counter is not touched.
    Result<bool> dismiss(const std::string& session_id);

    Guarded<AiSquadTable>& table() { return m_table; }

  private:
    std::shared_ptr<const Clock> m_clock;
    Guarded<AiSquadTable> m_table{kAiSquadLockPoisoned};
};

// Sends "ai-squad-updated" to every window with a payload already written as JSON text (a
// session keeps its declared key order there).
using SquadUpdatedSender = std::function<void(std::string payload_json)>;

// The three native command bodies. The two that change the table send "ai-squad-updated"
// after the lock is released; a failed send is the sender's business.
Result<AiSquadSession> upsert_ai_squad_event(AiSquadStore& store, const AiSquadEventInput& event,
                                             const SquadUpdatedSender& send_updated);
Result<AiSquadList> list_ai_squad_sessions(AiSquadStore& store, bool quiet_filter);
Result<bool> dismiss_ai_squad_session(AiSquadStore& store, const std::string& session_id,
                                      const SquadUpdatedSender& send_updated);

}  // namespace orvane
