#pragma once
// The flash memory controller: erases a 1 KB page, the whole array, programs a word (FMA, FMD,
// FMC) or up to 32 through the write buffer (FMC2, FWBn, FWBVAL), and commits the non-volatile
// registers (FMC.COMT), each only with the write key in the same write. An operation's command
// bit reads 1 for as long as the operation takes on the chip (timing constants below), then
// FCRIS.PRIS is set; an operation on a block whose program enable (FMPPEn) is clear is refused
// with FCRIS.ARIS and changes nothing. The interrupt line is FCRIS masked by FCIM, and also
// carries the EEPROM's finished writes (ERIS).
//
// While an operation runs the chip holds off every fetch and load from flash until it is done, so
// whatever reads the flash next sees the operation's result: the array takes the new contents as
// the operation starts. Code in a page being erased therefore runs on into erased words
// (0xFFFFFFFF), an undefined instruction, and faults. The contents are told as changed
// (arrayChanged) when the operation completes; a reset during one lets it stand as done.
//
// Not modelled: the stall itself (the core runs on while the controller is busy; firmware that
// polls the command bit sees it clear at the same time as on the chip), the verify and pump
// voltage errors (ERRIS, PROGRIS, VOLTRIS never set: the array does not wear), and the read
// protection of core loads (FMPREn is kept and shown; only the µDMA is refused a read of an
// execute-only block).
#include <cstdint>
#include <memory>
#include <vector>

#include "board/regs/flash.h"
#include "sim/events/signal.h"
#include "sim/peripherals/chip_storage.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"
#include "sim/time/timed_action.h"

namespace sim {

class FlashController : public RegisterBlock {
public:
    // How long operations take, between the datasheet's typical and maximum figures: a word (or
    // a double word of the write buffer) 30 us, a page erase 12 ms, a mass erase 16 ms. A commit
    // takes a word's time.
    static constexpr Time kWordProgramTime = microseconds(30);
    static constexpr Time kPageEraseTime = milliseconds(12);
    static constexpr Time kMassEraseTime = milliseconds(16);

    FlashController(Clock& clock, ChipStorage& storage);
    static std::unique_ptr<Block> build(const BlockSite& site);
    FlashController(const FlashController&) = delete;
    FlashController& operator=(const FlashController&) = delete;

    void reset() override;
    std::vector<Signal<bool>*> interruptLines() override { return {&interruptChanged}; }
    void addState(BlockState& state) const override;

    bool busy() const { return operation_.pending(); }
    // The interrupt line: high while FCMISC is not 0.
    Signal<bool> interruptChanged;
    // Each completed operation that changed the array: its first byte's offset and its length.
    Signal<std::uint32_t, std::uint32_t> arrayChanged;

private:
    enum class Operation { None, Write, Erase, MassErase, Commit, BufferWrite };

    std::uint32_t key() const { return storage_.protection.writeKey(); }
    MemoryPort& memory() const;
    void controlWritten(std::uint32_t written);
    void control2Written(std::uint32_t written);
    void program(std::uint32_t offset, std::uint32_t data);
    void erase(std::uint32_t offset, std::uint32_t bytes);
    // Starts an operation: its command bit in FMC or FMC2 reads 1 until it completes.
    void begin(Operation operation, std::uint32_t changedOffset, std::uint32_t changedBytes, Time duration);
    void complete();
    void refuse();
    void setRaw(std::uint32_t bits);
    void updateLine();

    ChipStorage& storage_;
    TimedAction operation_;
    Operation running_ = Operation::None;
    std::uint32_t changedOffset_ = 0;
    std::uint32_t changedBytes_ = 0;
    // FMA as written: it reads back only the array offset, but names a register to commit with
    // the bits above it (BOOTCFG's 0x75100000).
    std::uint32_t commitAddress_ = 0;
    bool lineHigh_ = false;
    Subscription eepromDone_;
};

}  // namespace sim
