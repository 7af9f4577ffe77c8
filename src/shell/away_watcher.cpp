// The away watcher's state machine and its thread.
#include "shell/away_watcher.h"

#include <system_error>
#include <thread>
#include <utility>

#include "common/background.h"
#include "common/event_names.h"

namespace orvane {

AwayWatcher::AwayWatcher(DbState db, std::shared_ptr<EventSink> events,
                         std::shared_ptr<AwayProbe> probe, std::shared_ptr<const Clock> clock)
    : m_db(std::move(db)),
      m_events(std::move(events)),
      m_probe(std::move(probe)),
      m_clock(std::move(clock)),
      m_previous_tick(m_clock->now()),
      m_away(m_probe->is_user_away()) {}

void AwayWatcher::tick() {
    const SysTime now = m_clock->now();
    const bool away_now = m_probe->is_user_away();
    // Whole seconds toward zero; a clock moved backward gives a negative value, never a gap.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - m_previous_tick);
    const bool gap = elapsed > kAwayGapLimit;
    const SysTime previous = m_previous_tick;

    // The gap rule applies only while the user counted as present: a long tick while away
    // (a machine asleep behind its lock screen) changes nothing until the user is back.
    if (!m_away && gap) {
        if (away_now) {
            pause_and_hold(previous);
        } else {
            pause_and_resume(previous);
        }
    } else if (m_away && !away_now) {
        if (!m_held_ids.empty()) resume_held();
    } else if (!m_away && away_now) {
        pause_and_hold(now);
    }
    m_previous_tick = now;
    // The pages hold their motions still while nobody is at the machine.
    if (away_now != m_away) m_events->emit(event_name::user_away_changed, away_now);
    m_away = away_now;
}

void AwayWatcher::pause_and_hold(SysTime at) {
    auto store = m_db->lock();
    if (!store) return;
    auto paused = (*store)->pause_running_focus_at(at);
    if (!paused || paused->empty()) return;
    m_held_ids = std::move(*paused);
    emit_tasks_updated(*m_events);
}

void AwayWatcher::pause_and_resume(SysTime at) {
    auto store = m_db->lock();
    if (!store) return;
    auto paused = (*store)->pause_running_focus_at(at);
    if (!paused || paused->empty()) return;
    // The timers go on from now; the time of the gap is not counted.
    (void)(*store)->resume_focus_after_unlock(*paused);
    emit_tasks_updated(*m_events);
}

void AwayWatcher::resume_held() {
    // Taken out first: a resume that cannot run (a poisoned lock) does not come back later.
    std::vector<std::string> held = std::exchange(m_held_ids, {});
    auto store = m_db->lock();
    if (!store) return;
    auto resumed = (*store)->resume_focus_after_unlock(held);
    if (resumed && !resumed->empty()) emit_tasks_updated(*m_events);
}

void away_watcher_loop(const AwayWatcherStop& stop, AwayWatcher& watcher,
                       std::chrono::milliseconds interval) {
    while (!stop->load()) {
        std::this_thread::sleep_for(interval);
        if (stop->load()) return;
        watcher.tick();
    }
}

Status start_away_watcher(AwayWatcherStop stop, DbState db, std::shared_ptr<EventSink> events,
                          std::shared_ptr<AwayProbe> probe, std::shared_ptr<const Clock> clock,
                          std::chrono::milliseconds interval) {
    // The watcher owns what it uses; what escapes a round is reported and ends only the watcher.
    auto loop = [stop = std::move(stop), db = std::move(db), events = std::move(events),
                 probe = std::move(probe), clock = std::move(clock), interval]() mutable {
        AwayWatcher watcher(std::move(db), std::move(events), std::move(probe), std::move(clock));
        away_watcher_loop(stop, watcher, interval);
    };
    if (!start_background("away watcher", std::move(loop))) return fail("failed to spawn thread");
    return {};
}

}  // namespace orvane
