// The memory layout of an image that carries a RAM vector table, as the images linking the
// driver library do: the table sits on its own kilobyte at 0x20000800 between the initialised
// and the zero-initialised data. main busy-waits so the image also has the busy-wait loop.
#include <cstdint>

#include "board/delay.h"

inline constexpr int kVectorCount = 155;

extern "C" {
__attribute__((section("vtable"))) std::uint32_t g_pfnRAMVectors[kVectorCount];
int marker = 1234;  // initialised data ahead of the table
int ticks;          // zero-initialised data after it
}

int main() {
    for (;;) {
        delayMs(1);
        ticks += marker;
    }
}
