// Whether the user is away on the Linux desktop: the X screen saver is on (XScreenSaver
// extension), or the session reports itself locked (logind's LockedHint on the system bus, the
// desktop's org.freedesktop.ScreenSaver on the session bus) where a bus offers one.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/away_watcher.h"

typedef struct _XDisplay Display;
typedef struct _GDBusConnection GDBusConnection;

namespace orvane {

class X11AwayProbe final : public AwayProbe {
  public:
    // `display_name` empty: $DISPLAY. Nothing is opened until the first question, which comes
    // from the watcher's own thread; the connections are that thread's alone.
    explicit X11AwayProbe(std::string display_name = {});
    ~X11AwayProbe() override;
    X11AwayProbe(const X11AwayProbe&) = delete;
    X11AwayProbe& operator=(const X11AwayProbe&) = delete;

    bool is_user_away() override;

    // The parts of the answer, each false when it cannot be asked.
    bool screen_saver_on();
    bool session_locked();

  private:
    void connect();

    std::string m_display_name;
    bool m_connected = false;
    Display* m_display = nullptr;
    bool m_has_screen_saver_extension = false;
    GDBusConnection* m_system_bus = nullptr;
    GDBusConnection* m_session_bus = nullptr;
};

}  // namespace orvane
