// Host back end of the core-register layer: the current board keeps PRIMASK and PSP, and sleeps.
#include "board/core.h"

#include "board/regs/core.h"
#include "sim/host/host_board.h"

namespace core {

std::uint32_t primask() { return sim::HostBoard::current().primask(); }
void setPrimask(std::uint32_t value) { sim::HostBoard::current().setPrimask(value); }
void maskInterrupts() { setPrimask(PRIMASK_PM); }
void unmaskInterrupts() { setPrimask(0); }
void setPsp(std::uintptr_t value) { sim::HostBoard::current().setPsp(value); }
void waitForInterrupt() { sim::HostBoard::current().waitForInterrupt(); }

}  // namespace core
