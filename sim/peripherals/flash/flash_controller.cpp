/*
 * Carries out the commands written to FMC and FMC2 and gives each its time on the simulated clock.
 * A command passes the key and busy checks, then the protection check, changes the array or the
 * committed registers, and begin() raises its command bit and starts operation_. When that fires,
 * complete() drops the bit, tells which bytes changed and sets the raw status; a refusal goes
 * straight to the raw status. updateLine() turns FCRIS and FCIM into one interrupt level and must
 * follow a change of either.
 */
#include "sim/peripherals/flash/flash_controller.h"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "board/regs/memory_map.h"

namespace sim {

namespace {

constexpr std::uint32_t kArrayWordBytes = 4;
constexpr std::uint32_t kWordsPerBufferStep = 2;  // the write buffer programs double words
constexpr std::uint32_t kBufferBytes = FLASH_WRITE_BUFFER_WORDS * kArrayWordBytes;
constexpr std::uint32_t kFmcCommands = FMC_WRITE | FMC_ERASE | FMC_MERASE | FMC_COMT;
constexpr std::uint8_t kErasedFlashByte = 0xFF;

std::uint32_t keyOf(std::uint32_t written) { return (written & FMC_WRKEY_MASK) >> FMC_WRKEY_SHIFT; }

}  // namespace

FlashController::FlashController(Clock& clock, ChipStorage& storage) : storage_(storage), operation_(clock) {
    std::vector<Register> rows{
        {"FMA",
         FMA,
         0,
         FMA_OFFSET_MASK,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { commitAddress_ = written; }},
        {"FMD", FMD, 0, 0xFFFFFFFF},
        // Writes are commands; the register reads the command bit of the operation in progress.
        {"FMC",
         FMC,
         0,
         0,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { controlWritten(written); }},
        {"FCRIS", FCRIS, 0, 0, Access::ReadOnly},
        {"FCIM",
         FCIM,
         0,
         FCRIS_ALL,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t, std::uint32_t) { updateLine(); }},
        {"FCMISC", FCMISC, 0, FCRIS_ALL, Access::WriteOneToClear, 32, 0,
         [this](std::uint32_t) { return registers().value(FCRIS) & registers().value(FCIM); },
         [this](std::uint32_t written, std::uint32_t) {
             // The clear acts on FCRIS, because reads of FCMISC are computed from it. A bit can be
             // cleared here even while FCIM masks it.
             registers().value(FCRIS) &= ~(written & FCRIS_ALL);
             updateLine();
         }},
        {"FMC2",
         FMC2,
         0,
         0,
         Access::ReadWrite,
         32,
         0,
         {},
         [this](std::uint32_t written, std::uint32_t) { control2Written(written); }},
        {"FWBVAL", FWBVAL, 0, 0xFFFFFFFF},
        {"FSIZE", FSIZE, FSIZE_256KB, 0, Access::ReadOnly},
        {"SSIZE", SSIZE, SSIZE_32KB, 0, Access::ReadOnly},
        {"ROMSWMAP", ROMSWMAP, ROMSWMAP_NONE, 0, Access::ReadOnly},
    };
    // A write to a buffer word marks it valid in FWBVAL. The hook captures n by value so that it
    // keeps its own bit, e.g. a write to FWB5 sets 0x20.
    for (std::uint32_t n = 0; n < FLASH_WRITE_BUFFER_WORDS; ++n)
        rows.push_back({"FWB" + std::to_string(n),
                        FWBn + kArrayWordBytes * n,
                        0,
                        0xFFFFFFFF,
                        Access::ReadWrite,
                        32,
                        0,
                        {},
                        [this, n](std::uint32_t, std::uint32_t) { registers().value(FWBVAL) |= 1u << n; }});
    define(std::move(rows));
    eepromDone_ = storage_.eepromDone.subscribe([this] { setRaw(FCRIS_ERIS); });
}

std::unique_ptr<Block> FlashController::build(const BlockSite& site) {
    return std::make_unique<FlashController>(site.clock, site.storage);
}

void FlashController::addState(BlockState& state) const {
    RegisterBlock::addState(state);
    state.insert(state.end(), {{"operation", static_cast<std::uint64_t>(running_)},
                               {"commit address", commitAddress_},
                               {"interrupt line", lineHigh_}});
}

void FlashController::reset() {
    // An operation cut short by the reset stands as done: the array already holds its result.
    if (operation_.pending()) {
        // Cancelled first so that complete() does not run later. A commit has changedBytes_ 0 and
        // reports nothing.
        operation_.cancel();
        if (changedBytes_) arrayChanged.emit(changedOffset_, changedBytes_);
    }
    running_ = Operation::None;
    changedBytes_ = 0;
    commitAddress_ = 0;
    RegisterBlock::reset();
    // Last, because the line is worked out from the register values just reset.
    updateLine();
}

// Looked up on each use, so the array may be attached after the controller is built, but it must
// be there before the first program or erase.
MemoryPort& FlashController::memory() const {
    if (!storage_.memory) throw std::logic_error("the flash controller has no flash array attached");
    return *storage_.memory;
}

// Takes one command per write: with several command bits set, the first in the order below wins,
// so FMC_WRITE together with FMC_ERASE only programs.
void FlashController::controlWritten(std::uint32_t written) {
    // Without the key the write is ignored; while an operation runs a new one is not taken.
    if (keyOf(written) != key() || busy()) return;
    const std::uint32_t address = registers().value(FMA);
    const std::uint32_t word = address & ~(kArrayWordBytes - 1);
    if (written & FMC_WRITE) {
        if (!storage_.protection.programmable(word)) return refuse();
        program(word, registers().value(FMD));
        begin(Operation::Write, word, kArrayWordBytes, kWordProgramTime);
    } else if (written & FMC_ERASE) {
        // Rounds down to the page start, e.g. 0x1234 becomes 0x1000 with 1 KB pages. One check is
        // enough, as a page lies within one 2 KB protection block.
        const std::uint32_t page = address & ~(FLASH_PAGE_BYTES - 1);
        if (!storage_.protection.programmable(page)) return refuse();
        erase(page, FLASH_PAGE_BYTES);
        begin(Operation::Erase, page, FLASH_PAGE_BYTES, kPageEraseTime);
    } else if (written & FMC_MERASE) {
        // Refused whole when any block is protected against erasing.
        for (std::uint32_t block = 0; block < FLASH_SIZE; block += FLASH_PROTECT_BYTES)
            if (!storage_.protection.programmable(block)) return refuse();
        erase(0, FLASH_SIZE);
        begin(Operation::MassErase, 0, FLASH_SIZE, kMassEraseTime);
    } else if (written & FMC_COMT) {
        if (!storage_.protection.commit(commitAddress_, registers().value(FMD))) return refuse();
        // The empty range keeps complete() and reset() from announcing an array change, since a
        // commit touches only the protection registers.
        begin(Operation::Commit, 0, 0, kWordProgramTime);
    }
}

void FlashController::control2Written(std::uint32_t written) {
    if (keyOf(written) != key() || busy() || !(written & FMC2_WRBUF)) return;
    const std::uint32_t base = registers().value(FMA) & ~(kBufferBytes - 1);
    // A refusal leaves FWBVAL as it is, so the buffered words stay marked for another try.
    if (!storage_.protection.programmable(base)) return refuse();
    const std::uint32_t valid = registers().value(FWBVAL);
    std::uint32_t steps = 0;
    for (std::uint32_t n = 0; n < FLASH_WRITE_BUFFER_WORDS; ++n) {
        if (!((valid >> n) & 1u)) continue;
        program(base + kArrayWordBytes * n, registers().value(FWBn + kArrayWordBytes * n));
        // A double word takes one step whichever of its words are valid.
        if (n % kWordsPerBufferStep == 0 || !((valid >> (n - 1)) & 1u)) ++steps;
    }
    registers().value(FWBVAL) = 0;
    begin(Operation::BufferWrite, base, kBufferBytes, steps * kWordProgramTime);
}

void FlashController::program(std::uint32_t offset, std::uint32_t data) {
    std::array<std::uint8_t, kArrayWordBytes> bytes{};
    memory().readFlash(offset, bytes);
    // Little-endian: bytes 78 56 34 12 give 0x12345678. The top byte is widened first because a
    // shift by 24 could reach the sign bit of an int.
    const std::uint32_t old = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
    // Programming only clears bits: a 1 asked of a 0 bit stays 0, and is reported.
    if (data & ~old) registers().value(FCRIS) |= FCRIS_INVDRIS;
    // With old 0xFFFF00FF and data 0x12345678 the word becomes 0x12340078, and FCRIS_INVDRIS is
    // set because of the bits 0x5600.
    const std::uint32_t result = old & data;
    for (std::uint32_t i = 0; i < kArrayWordBytes; ++i) bytes[i] = static_cast<std::uint8_t>(result >> (8 * i));
    memory().writeFlash(offset, bytes);
}

void FlashController::erase(std::uint32_t offset, std::uint32_t bytes) {
    const std::vector<std::uint8_t> erased(bytes, kErasedFlashByte);
    memory().writeFlash(offset, erased);
}

void FlashController::begin(Operation operation, std::uint32_t changedOffset, std::uint32_t changedBytes,
                            Time duration) {
    running_ = operation;
    changedOffset_ = changedOffset;
    changedBytes_ = changedBytes;
    switch (operation) {
    case Operation::Write: registers().value(FMC) = FMC_WRITE; break;
    case Operation::Erase: registers().value(FMC) = FMC_ERASE; break;
    case Operation::MassErase: registers().value(FMC) = FMC_MERASE; break;
    case Operation::Commit: registers().value(FMC) = FMC_COMT; break;
    case Operation::BufferWrite: registers().value(FMC2) = FMC2_WRBUF; break;
    case Operation::None: break;
    }
    // Started last, so that complete() finds the operation and its range recorded.
    operation_.start(duration, [this] { complete(); });
}

void FlashController::complete() {
    running_ = Operation::None;
    registers().value(FMC) = 0;
    registers().value(FMC2) = 0;
    // The command bits are already clear when the signal goes out, so a subscriber reading FMC
    // sees no operation. FCRIS_PRIS follows the signal, so the array change is told before the
    // interrupt.
    const std::uint32_t bytes = std::exchange(changedBytes_, 0);
    if (bytes) arrayChanged.emit(changedOffset_, bytes);
    setRaw(FCRIS_PRIS);
}

void FlashController::refuse() { setRaw(FCRIS_ARIS); }

void FlashController::setRaw(std::uint32_t bits) {
    registers().value(FCRIS) |= bits;
    updateLine();
}

void FlashController::updateLine() {
    const bool high = (registers().value(FCRIS) & registers().value(FCIM)) != 0;
    // Many callers leave the level as it was; dropping those here means subscribers see only real
    // transitions.
    if (high == lineHigh_) return;
    lineHigh_ = high;
    interruptChanged.emit(high);
}

}  // namespace sim
