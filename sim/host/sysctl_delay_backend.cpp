// Host back end of SysCtlDelay: no loop, the current board's clock moves on by the loop's
// three clocks a pass.
#include "platform/sysctl.h"
#include "sim/host/host_board.h"

namespace {

constexpr sim::Cycles kCyclesPerPass = 3;

}  // namespace

void SysCtlDelay(std::uint32_t count) { sim::HostBoard::current().board.clock.advanceByCycles(count * kCyclesPerPass); }
