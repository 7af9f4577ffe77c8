// Derived identity values.
#include "config/identity.h"

namespace orvane {

int large_icon_size(int system_metric) { return system_metric < 1 ? 32 : system_metric; }

}  // namespace orvane
