#pragma once
// The board's inputs as GDB monitor commands, for a session in which the debugger is the only
// window on the board (make debug): `monitor press SW1`, `release SW1`, `key 2`, `type "..."`,
// `scene ...`, and every other scenario step that acts at once (`set PB0 low`, `sensor fault
// absent`). Each takes effect at the simulated time the core has reached; typed text waits for
// the core to run and take it.
#include "sim/api/simulation.h"
#include "sim/debug/simulation_target.h"

namespace sim::front {

debug::SimulationTarget::MonitorCommands boardMonitorCommands(Simulation& simulation);

}  // namespace sim::front
