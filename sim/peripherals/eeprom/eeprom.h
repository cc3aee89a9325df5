#pragma once
// The EEPROM module: 2 KB as 32 blocks of 16 words, erased to 0xFFFFFFFF. EEBLOCK and EEOFFSET
// select a word, EERDWR reads and writes it and EERDWRINC does the same and then steps EEOFFSET
// (wrapping within the block). A write keeps EEDONE.WORKING set for the write time, and the word
// changes when it is done; an access while WORKING is set is refused with EEDONE.WRBUSY. After a
// reset the module starts up for a while (WORKING set) before it takes accesses.
//
// Each block has a protection (EEPROT) and up to three password words (EEPASS0-2); block 0's
// password locks the whole module. A block with a password (its own or block 0's) is locked from
// reset until EEUNLOCK is written with its words in order (EEPASS0 first) while it is selected;
// a wrong word locks it again. Its protection then decides what a locked or unlocked block
// allows: PROT 0 read and write, read only while locked; PROT 1 read and write, nothing while
// locked; PROT 2 read only, nothing while locked. Without a password PROT 0 and 1 allow both
// and PROT 2 reading. EEHIDE hides blocks 1-31 until the next reset. A refused access sets
// EEDONE.NOPERM. With EEINT.INT set a finished write raises the flash controller's ERIS.
//
// The words, protections and passwords are outside the reset: contents() and restore() reach
// them, and contentsChanged tells each completed change. Not modelled: EEPROT.ACC (the chip's
// privilege of an access is not known here), the copy buffer's erases and copies (WKERASE,
// WKCOPY: every write takes the same time), start-up errors (EESUPP's retries never set), and a
// restart of the start-up on a software reset through SREEPROM.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/regs/eeprom.h"
#include "sim/events/signal.h"
#include "sim/peripherals/chip_storage.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"
#include "sim/time/timed_action.h"

namespace sim {

class Eeprom : public RegisterBlock {
public:
    static constexpr unsigned kPasswordWords = 3;
    // A word's write time and the start-up after reset (the datasheet's typical figures, as far
    // as it gives them), and the debugger's mass erase.
    static constexpr Time kWriteTime = microseconds(110);
    static constexpr Time kStartupTime = microseconds(20);
    static constexpr Time kMassEraseTime = milliseconds(12);

    // What the module keeps without power.
    struct Contents {
        std::array<std::uint32_t, EEPROM_WORDS> words;
        std::array<std::uint32_t, EEPROM_BLOCKS> protection;                             // EEPROT of each block
        std::array<std::array<std::uint32_t, kPasswordWords>, EEPROM_BLOCKS> passwords;  // erased: none
        bool operator==(const Contents&) const = default;
    };
    static Contents erased();

    Eeprom(Clock& clock, ChipStorage& storage);
    static std::unique_ptr<Block> build(const BlockSite& site);
    Eeprom(const Eeprom&) = delete;
    Eeprom& operator=(const Eeprom&) = delete;

    void reset() override;
    void addState(BlockState& state) const override;
    // EERDWR's value and the module's status follow the write in progress and the start-up.
    bool readIsSteady(std::uint32_t offset) override;

    const Contents& contents() const { return contents_; }
    // Contents as a file holds them; the locks are as a reset leaves them.
    void restore(const Contents& contents);
    Signal<> contentsChanged;

    bool working() const { return operation_.pending(); }

private:
    enum class Direction { Read, Write };

    std::uint32_t block() const { return registers().value(EEBLOCK); }
    std::uint32_t offset() const { return registers().value(EEOFFSET); }
    bool hasPassword(std::uint32_t block) const;
    bool locked(std::uint32_t block) const;
    bool allows(std::uint32_t block, Direction direction) const;
    // An access to EERDWR or EERDWRINC; false when refused (EEDONE tells why).
    bool admit(Direction direction);
    std::uint32_t readWord(bool increment);
    void writeWord(std::uint32_t value, bool increment);
    void step();
    void blockWritten(std::uint32_t before);
    void unlockWritten(std::uint32_t value);
    void protectionWritten(std::uint32_t value);
    void passwordWritten(unsigned word, std::uint32_t value);
    void massEraseWritten(std::uint32_t value);
    void setStatus(std::uint32_t bits) { registers().value(EEDONE) |= bits; }
    void finishWrite();

    ChipStorage& storage_;
    TimedAction operation_;
    Contents contents_ = erased();
    std::uint32_t unlocked_ = 0;   // bit n: block n's password was given since reset
    unsigned unlockProgress_ = 0;  // password words given so far for the selected block
    bool starting_ = false;
    bool writePending_ = false;
    std::uint32_t pendingIndex_ = 0;  // word being written, and its value
    std::uint32_t pendingValue_ = 0;
};

}  // namespace sim
