#pragma once
// Where QEMU's ARMv7-M is not a Cortex-M4, its result is corrected to what the architecture
// gives before the comparison, so that the core is held to the chip and not to QEMU:
//
// - FPCCR bit 10 (UFRDY, ARMv8-M only; reserved on ARMv7-M): QEMU sets it when it allocates a
//   floating-point frame. Cleared.
// - BKPT without a debugger: the escalation to HardFault sets HFSR.DEBUGEVT; QEMU sets FORCED,
//   treating it as an escalated DebugMonitor exception. DEBUGEVT instead.
#include <cstdint>

#include "tests/difftest/record.h"
#include "tests/difftest/stream.h"

namespace difftest {

void correctReference(const Stream& stream, std::uint32_t address, Record& reference);

}  // namespace difftest
