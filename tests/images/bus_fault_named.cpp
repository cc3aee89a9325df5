// A load from an address nothing decodes, under a vector table of its own whose HardFault handler
// has a name other than the board's FaultISR: the run ends in that handler after a precise bus
// fault, with the address in BFAR.
#include <cstdint>

#include "board/reg.h"

extern "C" {

[[noreturn]] void ResetISR();
[[noreturn]] void HardFault_Handler();

using Vector = void (*)();
constexpr std::uint32_t kStackTop = 0x20008000;
constexpr std::uint32_t kUndecodedAddress = 0x30000000;

[[gnu::section(".intvecs"), gnu::used]] extern const Vector g_pfnVectors[16] = {
    reinterpret_cast<Vector>(kStackTop),  //  0 initial main stack pointer
    ResetISR,                             //  1 reset
    HardFault_Handler,                    //  2 NMI
    HardFault_Handler,                    //  3 hard fault
};

// Nothing to copy or clear: the image has no data.
__attribute__((noipa)) void ResetISR() {
    reg::read(kUndecodedAddress);
    for (;;) {}
}

__attribute__((noipa)) void HardFault_Handler() {
    for (;;) {}
}

}  // extern "C"
