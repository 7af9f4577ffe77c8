// The one symbol the desktop shared object exports: the executable loads the object and calls it
// to run the desktop application in place of linking GTK and WebKit itself.
#include "desktop_loader/desktop_entry.h"

#include "app/run.h"

extern "C" int orvane_desktop_main(int start_flags) {
    return orvane::run_desktop_app(
        {.automation = (start_flags & orvane::kDesktopStartAutomation) != 0});
}
