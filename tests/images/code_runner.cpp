// An image for tests of single instructions: main waits in a loop while a test writes its code
// to SRAM and points PC at it. The start-up (test_vectors.cpp) enables the FPU; SysCtlDelay is
// linked in for its cycle count, and the PendSV handler only returns, for the round trip's.
#include <cstdint>

#include "platform/sysctl.h"

extern "C" {

void SysTick_Handler() {}

__attribute__((naked)) void PendSV_Handler() { asm volatile("bx lr\n"); }

}  // extern "C"

int main() {
    asm volatile("" ::"r"(&SysCtlDelay));  // kept for the tests that time it, which call it themselves
    for (;;) {}
}
