// Interrupts: SysTick every 120 cycles of the system clock (about 120 instructions of the loop
// here) while main runs a register loop; the handler counts the ticks.
#include "board/regs/systick.h"
#include "board/reg.h"
#include "sim/bench/probes/probe.h"

namespace {
constexpr unsigned kPasses = 10'000'000;
constexpr std::uint32_t kReload = 119;
volatile std::uint32_t ticks;
}  // namespace

extern "C" void SysTick_Handler() { ticks = ticks + 1; }

int main() {
    reg::write(SYSTICK_BASE + STRELOAD, kReload);
    reg::write(SYSTICK_BASE + STCURRENT, 0);
    reg::write(SYSTICK_BASE + STCTRL, STCTRL_ENABLE | STCTRL_INTEN | STCTRL_CLK_SRC);
    probe::Random random;
    std::uint32_t sum = 0;
    for (unsigned pass = 0; pass < kPasses; ++pass) sum += random.next() >> (pass & 7);
    reg::write(SYSTICK_BASE + STCTRL, 0);
    probeResult = sum + ticks;
    probe::exit();
}
