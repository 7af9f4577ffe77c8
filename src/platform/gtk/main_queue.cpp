// The main-loop task queue: one idle source drains it in order.
#include "platform/gtk/main_queue.h"

#include <glib.h>

#include <cstdio>
#include <exception>

#include "common/callback_guard.h"

namespace orvane {

std::shared_ptr<MainQueue> MainQueue::create() {
    return std::shared_ptr<MainQueue>(new MainQueue());
}

MainQueue::~MainQueue() { stop(); }

bool MainQueue::post(std::function<void()>& task) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_stopped) return false;
    m_tasks.push_back(std::move(task));
    // The idle source is added again only once the queue has run dry.
    if (m_source == 0) m_source = g_idle_add(guarded<&MainQueue::drain>, this);
    return true;
}

void MainQueue::stop() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stopped = true;
        dropped.swap(m_tasks);
        if (m_source != 0) g_source_remove(m_source);
        m_source = 0;
    }
    dropped.clear();  // outside the lock: dropping a task may wake a waiting caller
}

int MainQueue::drain(void* data) {
    auto* self = static_cast<MainQueue*>(data);
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> guard(self->m_mutex);
            if (self->m_tasks.empty() || self->m_stopped) {
                self->m_source = 0;
                return G_SOURCE_REMOVE;
            }
            task = std::move(self->m_tasks.front());
            self->m_tasks.pop_front();
        }
        try {
            task();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Main loop task failed: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "Main loop task failed\n");
        }
    }
}

}  // namespace orvane
