// Whether there is an accessibility bus for the AT-SPI bridge to join. The
// bridge itself would print warnings when there is none, and its session bus
// lookup lets libdbus autolaunch a bus daemon, so it is only started when this
// has found the bus the way the bridge would, without either.
#pragma once

namespace toolkit::atk {

bool accessibilityBusAvailable();

}  // namespace toolkit::atk
