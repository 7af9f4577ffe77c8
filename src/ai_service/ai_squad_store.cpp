// AI-squad sessions: one report at a time under the store's lock, with "now" read once per
// report or listing so every rule of one operation sees the same second.
#include "ai_service/ai_squad_store.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include "common/try.h"
#include "common/unicode_text.h"
#include "records/json_text.h"

namespace orvane {

namespace {

// Turns reports into sessions held in one table, and turns that table into a sorted listing. The
// store's upsert and list take the lock, read the clock and pass both on to the free functions,
// which see time as a plain number. Promotion can be earned on either path and is not taken back;
// it decides whether a completed session is kept and whether a quiet listing shows it. A listing
// also writes to the table, pruning and refreshing entries, so it needs the lock as much as a
// report does.
constexpr std::uint64_t kPromoteAfterSecs = 7;
// Both promotion limits are compared with ">": 7 seconds or 2 calls are not enough, 8 seconds or 3
// calls are.
constexpr std::uint32_t kPromoteAfterToolCalls = 2;
// Both stale limits are compared with ">=", so a completed session goes at exactly 13 seconds
// without a report.
constexpr std::uint64_t kCompletedStaleSecs = 13;
constexpr std::uint64_t kOtherStaleSecs = 121;
constexpr const char* kDefaultStage = "执行中";
// Doubles as the mark for "no repository found": a candidate equal to it does not overwrite a
// stored one.
constexpr const char* kDefaultRepo = "Workspace";

// Unsigned subtraction would wrap to a huge age if the clock stepped back; now 100 and then 105
// give 0 instead.
std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

bool present_not_blank(const std::optional<std::string>& text) {
    return text.has_value() && !is_blank(*text);
}

// Only sets the flag, so a session that once failed or waited for approval stays promoted under
// later statuses.
void promote_when_earned(AiSquadSession& session) {
    if (session.status == AiSquadStatus::needs_approval ||
        session.status == AiSquadStatus::failed || session.elapsed_secs > kPromoteAfterSecs ||
        session.tool_calls > kPromoteAfterToolCalls) {
        session.promoted = true;
    }
}

}  // namespace

std::uint64_t unix_seconds(const Clock& clock) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
    // A negative count cast to unsigned would become an enormous time, hence the floor at 0.
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

AiSquadStatus ai_squad_status_from_word(const std::optional<std::string>& word) {
    if (!word) return AiSquadStatus::running;
    const std::string folded = ascii_lower(trim_unicode_space(*word));
    if (folded == "done" || folded == "stopped" || folded == "finished" || folded == "completed") {
        return AiSquadStatus::completed;
    }
    if (folded == "idle") return AiSquadStatus::idle;
    if (folded == "error" || folded == "errored" || folded == "failed") {
        return AiSquadStatus::failed;
    }
    if (folded == "waiting" || folded == "approval" || folded == "needs_approval" ||
        folded == "needs_attention") {
        return AiSquadStatus::needs_approval;
    }
    return AiSquadStatus::running;
}

// The loop runs one step past the end so that the last part is closed like the others.
// "D:\work\proj\" gives "D:", "work" and "proj"; the empty part after the final separator is
// dropped.
std::optional<std::string> last_path_name(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            const std::string_view part = path.substr(start, i - start);
            // Empty parts and "." name nothing; the path's own last name is what is left.
            if (!part.empty() && part != ".") parts.push_back(part);
            start = i + 1;
        }
    }
    if (parts.empty()) return std::nullopt;
    const std::string_view last = parts.back();
    // ".." is not resolved against the parts before it, so "/home/.." has no name.
    if (last == "..") return std::nullopt;
    // A drive ("D:") standing alone is a root, not a name.
    const bool drive = parts.size() == 1 && last.size() == 2 && last[1] == ':' &&
                       ((last[0] >= 'A' && last[0] <= 'Z') || (last[0] >= 'a' && last[0] <= 'z'));
    // Only a path that begins with the drive is a root; in "/D:" the same two characters are an
    // ordinary name.
    if (drive && path.size() >= 2 && path.substr(0, 2) == last) return std::nullopt;
    return std::string(last);
}

AiSquadSession upsert_ai_squad_session(AiSquadTable& table, const AiSquadEventInput& event,
                                       std::uint64_t now) {
    const std::string_view trimmed_id = trim_unicode_space(event.session_id);
    // Without an id the tool, in its original case, and the second form the key. Such reports from
    // one tool within one second share a session; one in a later second starts another.
    const std::string key = !trimmed_id.empty() ? std::string(trimmed_id)
                                                : std::string(trim_unicode_space(event.tool)) +
                                                      "-" + std::to_string(now);
    const AiSquadStatus status = ai_squad_status_from_word(event.status);

    std::string repo_candidate = kDefaultRepo;
    if (present_not_blank(event.repo)) {
        repo_candidate = std::string(trim_unicode_space(*event.repo));
    } else if (event.source_cwd) {
        // The directory is consulted only when the repository is absent or blank, and a root
        // leaves the placeholder standing.
        if (auto name = last_path_name(*event.source_cwd)) repo_candidate = std::move(*name);
    }
    const std::string tool = ascii_lower(trim_unicode_space(event.tool));

    auto [entry, created] = table.sessions.try_emplace(key);
    AiSquadSession& session = entry->second;
    // A new session then passes through the update steps below as well. A first running report
    // without a count therefore starts at 0 here and ends at 1.
    if (created) {
        session.session_id = key;
        session.tool = tool;
        session.repo = repo_candidate;
        session.stage = event.stage.value_or(kDefaultStage);
        session.prompt = event.prompt;
        session.error_msg = event.error_msg;
        session.bound_task_id = event.bound_task_id;
        session.started_at = now;
        session.updated_at = now;
        session.elapsed_secs = 0;
        session.tool_calls = event.tool_calls.value_or(0);
        session.promoted = false;
        session.status = status;
        session.source =
            SourceMetadata{event.source_app, event.source_bundle_id, event.source_window_title,
                           event.source_pid, event.source_cwd};
    }

    if (!tool.empty()) session.tool = tool;
    // An existing session keeps its repository rather than falling back to the placeholder.
    if (!repo_candidate.empty() && repo_candidate != kDefaultRepo) session.repo = repo_candidate;
    if (present_not_blank(event.stage)) session.stage = *event.stage;
    // Replaced by every report, so one without a status word puts a waiting session back to
    // running.
    session.status = status;
    // Presence is enough here, unlike for the stage: an empty prompt replaces the stored one.
    if (event.prompt) session.prompt = event.prompt;
    if (event.error_msg) session.error_msg = event.error_msg;
    if (event.bound_task_id) session.bound_task_id = event.bound_task_id;
    if (event.tool_calls) {
        // A reported count is a total that may not fall: 5 followed by 3 stays 5. Without a count,
        // a running report adds one call, up to the type's maximum.
        session.tool_calls = std::max(session.tool_calls, *event.tool_calls);
    } else if (status == AiSquadStatus::running &&
               session.tool_calls < std::numeric_limits<std::uint32_t>::max()) {
        ++session.tool_calls;
    }
    if (present_not_blank(event.source_app) || present_not_blank(event.source_bundle_id) ||
        present_not_blank(event.source_window_title) || event.source_pid || event.source_cwd) {
        // The source is replaced as a whole, not merged, so a report giving only a process id
        // clears the stored application and titles.
        session.source =
            SourceMetadata{event.source_app, event.source_bundle_id, event.source_window_title,
                           event.source_pid, event.source_cwd};
    }
    session.updated_at = now;
    session.elapsed_secs = since(now, session.started_at);
    // Must follow the updates of status, calls and elapsed time, because it reads all three.
    promote_when_earned(session);

    // Taken before the erase below, which destroys the entry that the reference points to.
    AiSquadSession copy = session;
    if (session.status == AiSquadStatus::completed && !session.promoted) {
        table.sessions.erase(entry);
        if (table.filtered_short_chat_count < std::numeric_limits<std::uint64_t>::max()) {
            ++table.filtered_short_chat_count;
        }
    }
    return copy;
}

AiSquadList build_ai_squad_list(AiSquadTable& table, bool quiet, std::uint64_t now) {
    // Age counts from the last report, not from the start, so a long session that keeps reporting
    // survives.
    std::erase_if(table.sessions, [now](const auto& item) {
        const AiSquadSession& session = item.second;
        const std::uint64_t limit =
            session.status == AiSquadStatus::completed ? kCompletedStaleSecs : kOtherStaleSecs;
        return since(now, session.updated_at) >= limit;
    });
    AiSquadList list;
    for (auto& [key, session] : table.sessions) {
        if (session.status == AiSquadStatus::running ||
            session.status == AiSquadStatus::needs_approval) {
            // Other statuses keep the elapsed time of their last report. Promotion is stored in
            // the table, so it outlasts this listing.
            session.elapsed_secs = since(now, session.started_at);
            if (session.elapsed_secs > kPromoteAfterSecs) session.promoted = true;
        }
        if (session.promoted || !quiet) list.sessions.push_back(session);
    }
    std::stable_sort(list.sessions.begin(), list.sessions.end(),
                     [](const AiSquadSession& a, const AiSquadSession& b) {
                         // Uses the declared order of AiSquadStatus; reordering that enum reorders
                         // the listing.
                         if (a.status != b.status) return a.status < b.status;
                         return a.elapsed_secs > b.elapsed_secs;
                     });
    list.filtered_short_chat_count = table.filtered_short_chat_count;
    // Counted after pruning but before the quiet filter, so it can exceed the number of sessions
    // returned.
    list.total_tracked = table.sessions.size();
    return list;
}

Result<AiSquadSession> AiSquadStore::upsert(const AiSquadEventInput& event) {
    ORVANE_TRY(table, m_table.lock());
    return upsert_ai_squad_session(*table, event, unix_seconds(*m_clock));
}

Result<AiSquadList> AiSquadStore::list(bool quiet) {
    ORVANE_TRY(table, m_table.lock());
    return build_ai_squad_list(*table, quiet, unix_seconds(*m_clock));
}

Result<bool> AiSquadStore::dismiss(const std::string& session_id) {
    ORVANE_TRY(table, m_table.lock());
    return (*table).sessions.erase(session_id) > 0;
}

Result<AiSquadSession> upsert_ai_squad_event(AiSquadStore& store, const AiSquadEventInput& event,
                                             const SquadUpdatedSender& send_updated) {
    auto session = store.upsert(event);
    // The event goes out for a dropped short chat too. An empty sender is skipped, since calling
    // an empty std::function throws.
    if (session && send_updated) send_updated(ai_squad_session_to_json(*session));
    return session;
}

Result<AiSquadList> list_ai_squad_sessions(AiSquadStore& store, bool quiet_filter) {
    return store.list(quiet_filter);
}

Result<bool> dismiss_ai_squad_session(AiSquadStore& store, const std::string& session_id,
                                      const SquadUpdatedSender& send_updated) {
    auto removed = store.dismiss(session_id);
    // The first test rules out a lock error, the second an unknown id; neither sends an event.
    if (removed && *removed && send_updated) {
        std::string payload = "{\"dismissed\":";
        append_json_string(payload, session_id);
        payload += '}';
        send_updated(std::move(payload));
    }
    return removed;
}

}  // namespace orvane
