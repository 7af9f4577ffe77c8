// Whether the user is away on the Linux desktop: the X screen saver is on (XScreenSaver
// extension), or the session reports itself locked (logind's LockedHint on the system bus, the
// desktop's org.freedesktop.ScreenSaver on the session bus) where a bus offers one. A bus name
// that nobody owns is not asked: the probe follows who owns each name from the bus's own
// signals, so a desktop without a locker costs no bus call per tick.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "shell/away_watcher.h"

typedef struct _XDisplay Display;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;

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
    // Whether a name has an owner, as far as the bus has told the probe so far.
    enum class Owner { unknown, owned, absent };

    // A bus name the probe asks.
    struct Name {
        const char* bus_name;
        Owner owner = Owner::unknown;
        unsigned watch = 0;
    };

    void connect();
    void watch(GDBusConnection* bus, Name& name);
    // Runs the owner changes the buses have sent since the last question.
    void take_owner_changes();
    // Asks a name that may have an owner; false without a call for one that has none.
    bool ask_locker(GDBusConnection* bus, Name& name, const char* path, const char* interface,
                    const char* method, GVariant* parameters, bool inside_variant);

    std::string m_display_name;
    bool m_connected = false;
    Display* m_display = nullptr;
    bool m_has_screen_saver_extension = false;
    GDBusConnection* m_system_bus = nullptr;
    GDBusConnection* m_session_bus = nullptr;
    // The owner changes of the watched names arrive here, on the asking thread's questions.
    GMainContext* m_context = nullptr;
    Name m_login{"org.freedesktop.login1"};
    std::array<Name, 2> m_lockers{Name{"org.freedesktop.ScreenSaver"},
                                  Name{"org.gnome.ScreenSaver"}};
};

}  // namespace orvane
