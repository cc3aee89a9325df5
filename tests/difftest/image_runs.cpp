/*
 * Runs one test image on the simulated core and then under QEMU, both with breakpoints at the same
 * addresses, and lists where their states differ. compareImage takes the stops and the data range
 * from the image's symbols. Whatever prevents a comparison is reported in `problem` with an early
 * return, and the core goes first, so QEMU is not started for an image that never stops there.
 */
#include "tests/difftest/image_runs.h"

#include <chrono>

#include "sim/board/board.h"
#include "sim/core/emulator.h"
#include "sim/elf/elf_image.h"
#include "tests/difftest/gdb_client.h"

namespace difftest {
namespace {

constexpr std::uint16_t kBranchToSelf = 0xE7FE;  // B . : the endless loop that ends main
constexpr std::uint32_t kCfsr = 0xE000ED28;      // CFSR, then HFSR
constexpr unsigned kSp = 13, kLr = 14, kPc = 15;
constexpr sim::Time kCoreBudget = sim::milliseconds(1000);
constexpr std::chrono::seconds kReferenceBudget{10};

// Where the comparison stops: main's B ., and the fault handler's entry.
std::vector<std::uint32_t> stops(const sim::ElfImage& image) {
    std::vector<std::uint32_t> out;
    if (const auto* main = image.findSymbol("main")) {
        // Looks at main one halfword at a time, though the image is read in aligned words: for
        // 0x102 it loads the word at 0x100 and shifts by 8 * 2 = 16 to get the upper half. The
        // first match wins.
        for (std::uint32_t at = main->value; at + 2 <= main->value + main->size; at += 2) {
            const std::uint32_t word = image.loadedWord(at & ~3u);
            if (static_cast<std::uint16_t>(word >> (8 * (at & 2))) == kBranchToSelf) {
                out.push_back(at);
                break;
            }
        }
    }
    if (const auto fault = image.symbol("FaultISR")) out.push_back(*fault);
    return out;
}

// Little-endian word; the caller must make sure that b holds at + 4 bytes. The cast keeps the top
// byte from being shifted into the sign bit of an int.
std::uint32_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

}  // namespace

ImageResult compareImage(const std::string& path, const std::string& workDirectory) {
    ImageResult r;
    // The name is cut at the first dot, so "out/a.b.elf" gives "a". Without a slash, npos + 1
    // wraps to 0 and the whole path is kept.
    r.image = path.substr(path.find_last_of('/') + 1);
    r.image = r.image.substr(0, r.image.find('.'));
    const auto image = sim::ElfImage::load(path);
    const auto where = stops(image);
    const auto dataStart = image.symbol("__data_start__"), bssEnd = image.symbol("__bss_end__");
    if (where.empty() || !dataStart || !bssEnd) {
        r.problem = "no endless loop in main, no FaultISR, or no data symbols";
        return r;
    }

    sim::Board board;
    sim::Emulator emu(board, image);
    for (const auto s : where) emu.setBreakpoint(s, true);
    if (emu.runFor(kCoreBudget) != sim::Emulator::StopReason::Debug || !emu.debugStop()) {
        r.problem = "the core reached none of the stops";
        return r;
    }
    // This is the core's stop. If the reference stopped at another one, it shows up as a
    // difference in pc below.
    r.stop = emu.debugStop()->address;

    QemuUnderGdb qemu(path, workDirectory + "/gdb-" + r.image + ".socket");
    for (const auto s : where) qemu.breakAt(s);
    if (!qemu.runToBreakpoint(kReferenceBudget)) {
        r.problem = "the reference reached none of the stops";
        return r;
    }

    // Records a field only when the two values differ, so an empty list with an empty problem
    // means that everything compared was equal.
    const auto field = [&](std::string name, std::uint32_t reference, std::uint32_t core) {
        if (reference != core) r.differences.push_back({std::move(name), reference, core});
    };
    const auto regs = qemu.registers();
    for (unsigned i = 0; i < 13; ++i) {
        // Relies on the enumerators from R0 to R12 being consecutive.
        field("r" + std::to_string(i), regs[i],
              emu.reg(static_cast<sim::Emulator::Reg>(static_cast<unsigned>(sim::Emulator::Reg::R0) + i)));
    }
    field("sp", regs[kSp], emu.reg(sim::Emulator::Reg::SP));
    field("lr", regs[kLr], emu.reg(sim::Emulator::Reg::LR));
    field("pc", regs[kPc], emu.reg(sim::Emulator::Reg::PC));
    field("xpsr", regs[QemuUnderGdb::kXpsr], emu.reg(sim::Emulator::Reg::XPSR));
    // One read of 8 bytes fetches both registers, since HFSR directly follows CFSR.
    const auto status = qemu.read(kCfsr, 8);
    field("cfsr", word(status, 0), emu.faultStatus().cfsr);
    field("hfsr", word(status, 4), emu.faultStatus().hfsr);

    // One range from the start of .data to the end of .bss, so whatever lies between the two
    // symbols is compared as well.
    const std::uint32_t length = *bssEnd - *dataStart;
    const auto reference = qemu.read(*dataStart, length);
    std::vector<std::uint8_t> core(length);
    // A short read counts as a failure, because the rest of the buffer would still hold zeros and
    // give false differences.
    if (emu.debugRead(*dataStart, core) != length) {
        r.problem = "the core could not read its data";
        return r;
    }
    // Compares whole words, named by their address; the bound keeps word() inside both buffers.
    for (std::uint32_t at = 0; at + 4 <= length; at += 4) {
        char name[32];
        std::snprintf(name, sizeof name, "mem 0x%08X", *dataStart + at);
        field(name, word(reference, at), word(core, at));
    }
    return r;
}

}  // namespace difftest
