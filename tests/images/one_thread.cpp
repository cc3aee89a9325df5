// A single thread on the round-robin switcher: the first SysTick starts it, every later one saves
// and resumes it. The thread only counts its passes.
#include <cstdint>

#include "board/reg.h"
#include "board/regs/systick.h"
#include "inc/thread.h"

namespace {

constexpr std::uint32_t kStackWords = 64;
alignas(8) std::uint32_t stack[kStackWords];

}  // namespace

extern "C" {

volatile std::uint32_t passes;

void onlyThread() {
    for (;;) passes = passes + 1;
}

}  // extern "C"

int main() {
    createThread(onlyThread, stack, kStackWords);
    reg::setBits(SYSTICK_BASE + STCTRL, STCTRL_CLK_SRC);  // SysTick from the system clock
    startSwitcher();
}
