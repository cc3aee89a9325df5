#pragma once
// The two sides of the comparison, each running a harness image to its semihosting exit and
// returning what it wrote to the console: QEMU's ARMv7-M (mps2-an386, a Cortex-M4 with FPU, in
// its deterministic -icount mode) as a separate process, and the simulator's core in process
// through sim::Emulator's public interface only.
#include <cstdint>
#include <string>
#include <vector>

namespace difftest {

// The QEMU executable: $DIFFTEST_QEMU, or qemu-system-arm from PATH.
std::string qemuExecutable();
// What a side wrote, and why it stopped short of the exit when it did (a lockup, a run that does
// not end): the records before that still count.
struct PeerOutput {
    std::vector<std::uint8_t> bytes;
    std::string failure;
};
PeerOutput runReference(const std::string& imagePath);
PeerOutput runCore(const std::vector<std::uint8_t>& image);

}  // namespace difftest
