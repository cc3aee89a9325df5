// Host back end of the register-access layer: every access goes to the current board's bus.
#include "board/reg.h"

#include "sim/host/host_board.h"

namespace reg {

std::uint32_t read(std::uint32_t address) { return sim::HostBoard::current().registerRead(address); }

void write(std::uint32_t address, std::uint32_t value) { sim::HostBoard::current().registerWrite(address, value); }

}  // namespace reg
