#pragma once
// The core's test images (tests/images) that run on both machines, compared where they stop: at
// the endless loop that ends main, or at the entry of the fault handler, whichever comes first.
// The reference is QEMU stopped by its GDB stub at the same address; compared are r0-r12, SP, LR,
// PC, xPSR, CFSR, HFSR and the image's data and zero-initialised data in SRAM.
#include <string>
#include <vector>

#include "tests/difftest/record.h"

namespace difftest {

struct ImageResult {
    std::string image;
    std::string problem;  // why it could not be compared; empty when it was
    std::vector<Difference> differences;
    std::uint32_t stop = 0;  // where both stopped
};

ImageResult compareImage(const std::string& path, const std::string& workDirectory);

}  // namespace difftest
