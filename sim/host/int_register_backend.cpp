// Host back end of IntRegister: no vector table to relocate; the current board keeps the handler
// installed for each interrupt, for a test to look up and call.
#include "platform/interrupt.h"
#include "sim/host/host_board.h"

void IntRegister(std::uint32_t interrupt, void (*handler)()) {
    sim::HostBoard::current().installHandler(interrupt, handler);
}
