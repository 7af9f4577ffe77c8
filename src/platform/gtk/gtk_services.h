// Notifications through libnotify and message boxes through GTK dialogs.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/services.h"

namespace orvane {

class GtkDesktop;

// Deliveries run one after another on a worker of their own: the notification server's
// answer never holds up the main loop.
class GtkNotifications : public Notifications {
  public:
    explicit GtkNotifications(std::string application_name);
    ~GtkNotifications() override;
    void show(const Notification& notification, std::function<void(Status)> done) override;

  private:
    void work();
    std::string m_application_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<Notification, std::function<void(Status)>>> m_queue;
    bool m_stopping = false;
    std::thread m_worker;
};

class GtkMessageDialogs : public MessageDialogs {
  public:
    explicit GtkMessageDialogs(GtkDesktop& desktop) : m_desktop(desktop) {}
    void ask(const MessageBox& box, std::function<void(Result<std::string>)> answer) override;

  private:
    GtkDesktop& m_desktop;
};

}  // namespace orvane
