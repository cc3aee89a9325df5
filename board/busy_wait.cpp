#include "board/busy_wait.h"

void busyWaitMillisecond() {
    for (int k = 0; k < kBusyWaitIterations; ++k) {
        // The barrier hides k's value from the optimiser, so the loop cannot be folded away,
        // while k stays in a register: three instructions (add, compare, branch) an iteration.
        asm volatile("" : "+r"(k));
    }
}
