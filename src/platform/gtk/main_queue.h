// Work handed to the GTK main loop from any thread, run in the order it was posted.
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "common/result.h"

namespace orvane {

// Owned by the desktop through a shared pointer; windows and pending replies hold it weakly, so
// work that finishes after the desktop is gone finds it stopped instead of a dangling desktop.
class MainQueue {
  public:
    // On the thread that runs the main loop.
    static std::shared_ptr<MainQueue> create();
    ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    bool on_owner_thread() const { return std::this_thread::get_id() == m_owner; }

    // Queues `task`; never blocks. False once stopped: `task` is then left with the caller.
    bool post(std::function<void()>& task);
    bool post(std::function<void()>&& task) { return post(task); }

    // No task runs after this; queued ones are dropped (a caller waiting on one learns it).
    void stop();

    // Runs `work` on the main thread and hands back its answer, waiting when called off it.
    // "shell stopped" when the main loop will not run it.
    template <typename F>
    auto call(F&& work) -> decltype(work()) {
        using R = decltype(work());
        if (on_owner_thread()) return work();
        auto promise = std::make_shared<std::promise<R>>();
        auto answer = promise->get_future();
        // The task owns the only reference: a task dropped unrun breaks the promise.
        std::function<void()> task = [promise = std::move(promise),
                                      work = std::forward<F>(work)]() mutable {
            promise->set_value(work());
        };
        if (!post(task)) return R(fail("shell stopped"));
        try {
            return answer.get();
        } catch (const std::future_error&) {
            return R(fail("shell stopped"));  // dropped unrun at stop
        }
    }

  private:
    MainQueue() : m_owner(std::this_thread::get_id()) {}
    static int drain(void* self);

    const std::thread::id m_owner;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    unsigned m_source = 0;
    bool m_stopped = false;
};

}  // namespace orvane
