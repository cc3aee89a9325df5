#include "platform/interrupt.h"

#include "board/core.h"
#include "board/reg.h"
#include "board/regs/core.h"
#include "board/regs/scb.h"

namespace {

constexpr std::uint32_t kLinesPerWord = 32;
constexpr std::uint32_t kWordBytes = 4;

// Writes the IRQ's bit to its word of an NVIC bank (the set-enable or clear-enable registers,
// which act on the bits written as 1 only, so no read comes first); a system exception's number
// reaches no bank.
void writeIrqBit(std::uint32_t bank, std::uint32_t interrupt) {
    if (interrupt < INT_FIRST_PERIPHERAL) return;
    const std::uint32_t irq = interrupt - INT_FIRST_PERIPHERAL;
    if (irq >= NVIC_IRQ_LINES) return;
    reg::write(bank + kWordBytes * (irq / kLinesPerWord), 1u << (irq % kLinesPerWord));
}

}  // namespace

void IntEnable(std::uint32_t interrupt) { writeIrqBit(NVIC_EN0, interrupt); }

void IntDisable(std::uint32_t interrupt) { writeIrqBit(NVIC_DIS0, interrupt); }

bool IntMasterEnable() {
    const bool wasMasked = core::primask() & PRIMASK_PM;
    core::unmaskInterrupts();
    return wasMasked;
}

bool IntMasterDisable() {
    const bool wasMasked = core::primask() & PRIMASK_PM;
    core::maskInterrupts();
    return wasMasked;
}
