// What happens when the connection to the X display is lost (the session ends, the server dies).
#pragma once

#include <functional>

namespace orvane {

// From now on, a lost display connection runs `last_steps` once and then ends the process with
// status 0. Xlib does not let the program go on after such an error (its handler may not return),
// so the steps run inside the handler, on whichever thread met the loss; a second thread that
// meets it meanwhile waits for the end. Call after the toolkit has opened its display, whose own
// handler would end the process at once.
void end_on_display_loss(std::function<void()> last_steps);

}  // namespace orvane
