// The away watcher: every 2 s it asks whether the user is at the machine; when the user leaves it
// pauses the running focus timers at that moment and resumes exactly those when the user is
// back; a tick long after the previous one (sleep, a clock moved forward) counts no time. Each
// change of the user's presence is also told to the pages ("user-away-changed").
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/events.h"
#include "common/result.h"
#include "state/away_watcher_stop.h"
#include "state/db_state.h"

namespace orvane {

// Whether the user is away: the session locked or the screen saver running. No errors: a
// question that cannot be answered counts as present.
class AwayProbe {
  public:
    virtual ~AwayProbe() = default;
    // Called from the watcher's thread only.
    virtual bool is_user_away() = 0;
};

class FakeAwayProbe final : public AwayProbe {
  public:
    bool is_user_away() override { return m_away.load(); }
    void set_away(bool away) { m_away.store(away); }

  private:
    std::atomic<bool> m_away{false};
};

// A tick that comes more than this many whole seconds after the previous one is a gap.
inline constexpr std::chrono::seconds kAwayGapLimit{15};
inline constexpr std::chrono::milliseconds kAwayTickInterval{2000};

// The watcher's state machine, one `tick` at a time; owned by its thread.
class AwayWatcher {
  public:
    // Reads the clock and the probe once: nothing is paused at start, even when the user is
    // already away.
    AwayWatcher(DbState db, std::shared_ptr<EventSink> events, std::shared_ptr<AwayProbe> probe,
                std::shared_ptr<const Clock> clock);

    void tick();

    bool away() const { return m_away; }
    const std::vector<std::string>& held_ids() const { return m_held_ids; }

  private:
    void pause_and_hold(SysTime at);
    void pause_and_resume(SysTime at);
    void resume_held();

    DbState m_db;
    std::shared_ptr<EventSink> m_events;
    std::shared_ptr<AwayProbe> m_probe;
    std::shared_ptr<const Clock> m_clock;
    SysTime m_previous_tick;
    bool m_away = false;
    // The tasks this watcher paused and will resume.
    std::vector<std::string> m_held_ids;
};

// Body of the watcher thread: ticks every `interval` until `stop` is set, checking it before
// and after each sleep.
void away_watcher_loop(const AwayWatcherStop& stop, AwayWatcher& watcher,
                       std::chrono::milliseconds interval = kAwayTickInterval);

// Starts the watcher on a detached thread that holds its own shares of everything it uses.
// Fails with "failed to spawn thread" when no thread can be created.
Status start_away_watcher(AwayWatcherStop stop, DbState db, std::shared_ptr<EventSink> events,
                          std::shared_ptr<AwayProbe> probe,
                          std::shared_ptr<const Clock> clock = system_clock(),
                          std::chrono::milliseconds interval = kAwayTickInterval);

}  // namespace orvane
