// The simulator's core as the side under test: the image on sim::Emulator with semihosting on, as
// boardsim --semihosting runs it.
#include <cstdio>
#include <exception>
#include <string>

#include "sim/board/board.h"
#include "sim/core/emulator.h"
#include "sim/elf/elf_image.h"
#include "tests/difftest/peers.h"

namespace difftest {
namespace {

// A full harness image runs a few million cycles; far more means the core is stuck.
constexpr sim::Time kCycleLimit = sim::milliseconds(60'000);

}  // namespace

PeerOutput runCore(const std::vector<std::uint8_t>& image) {
    sim::Board board;
    sim::Emulator emu(board, sim::ElfImage::parse(image, "difftest harness"));
    emu.setSemihosting(true);
    PeerOutput out;
    auto output = emu.semihostingOutput().subscribe(
        [&](std::string_view text) { out.bytes.insert(out.bytes.end(), text.begin(), text.end()); });
    try {
        const auto reason = emu.runFor(kCycleLimit);
        if (reason == sim::Emulator::StopReason::LockedUp) {
            out.failure = "locked up: " + (emu.lockup() ? emu.lockup()->cause : std::string());
        } else if (reason != sim::Emulator::StopReason::Exited) {
            out.failure = "did not reach the exit";
        }
    } catch (const std::exception& e) {
        out.failure = std::string("stopped: ") + e.what();
    }
    if (!out.failure.empty()) {
        char pc[16];
        std::snprintf(pc, sizeof pc, "%08X", emu.pc());
        out.failure += std::string(" (pc 0x") + pc + ")";
    }
    return out;
}

}  // namespace difftest
