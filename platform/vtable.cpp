// The driver library's RAM copy of the vector table, one entry for each of the chip's 155 vectors.
// It has a section of its own that the memory layout puts on its 1,024-byte boundary, as a
// relocated vector table must be; IntRegister copies the vectors into it.
#include "platform/vtable.h"

extern "C" {
__attribute__((section("vtable"), used)) std::uint32_t g_pfnRAMVectors[kVectorCount];
}
