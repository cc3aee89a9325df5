#pragma once
// The flash memory's non-volatile registers: the read enables (FMPREn) and program enables
// (FMPPEn) of each 2 KB block, the boot configuration (BOOTCFG) and the user registers
// (USER_REGn). System Control's page shows them and the flash controller obeys them. A write can
// only clear bits, and such a change lasts until the next reset; the controller's commit
// (FMC.COMT) stores a register's value in the flash, from where every reset brings it back.
#include <array>
#include <cstdint>

#include "board/regs/sysctl.h"
#include "sim/events/signal.h"

namespace sim {

class FlashProtection {
public:
    static constexpr std::uint32_t kAllEnabled = 0xFFFFFFFF;

    // What the flash keeps: the values every reset brings back.
    struct Committed {
        std::array<std::uint32_t, FLASH_PROTECTION_WORDS> fmpre;
        std::array<std::uint32_t, FLASH_PROTECTION_WORDS> fmppe;
        std::uint32_t bootcfg;
        std::array<std::uint32_t, FLASH_USER_REGS> user;
        bool operator==(const Committed&) const = default;
    };
    static Committed shipped();  // as the chip leaves the factory: nothing protected

    FlashProtection() { reset(); }

    std::uint32_t fmpre(unsigned n) const { return fmpre_[n]; }
    std::uint32_t fmppe(unsigned n) const { return fmppe_[n]; }
    std::uint32_t bootcfg() const { return committed_.bootcfg; }
    std::uint32_t user(unsigned n) const { return user_[n]; }
    // A written 0 clears the bit; a written 1 leaves it as it is.
    void writeFmpre(unsigned n, std::uint32_t value) { fmpre_[n] &= value; }
    void writeFmppe(unsigned n, std::uint32_t value) { fmppe_[n] &= value; }
    void writeUser(unsigned n, std::uint32_t value) { user_[n] &= value; }

    // The block holding byte `offset` of the flash may be read as data, or programmed and erased.
    bool readable(std::uint32_t offset) const;
    bool programmable(std::uint32_t offset) const;
    // The key FMC and FMC2 take, as the committed BOOTCFG.KEY selects it.
    std::uint32_t writeKey() const;

    // Commits the register that `address` names (the FMA value of FMC.COMT); BOOTCFG takes its
    // value from `data` (FMD), the others their own current value. False when the address names
    // none, and nothing is committed.
    bool commit(std::uint32_t address, std::uint32_t data);

    // Every register back to its committed value, as a reset leaves it.
    void reset();
    const Committed& committed() const { return committed_; }
    // The committed values as a flash file holds them; the registers take them at once.
    void restore(const Committed& committed);
    // Emitted after each commit, for whoever keeps the flash in a file.
    Signal<> committedChanged;

private:
    Committed committed_ = shipped();
    std::array<std::uint32_t, FLASH_PROTECTION_WORDS> fmpre_{};
    std::array<std::uint32_t, FLASH_PROTECTION_WORDS> fmppe_{};
    std::array<std::uint32_t, FLASH_USER_REGS> user_{};
};

}  // namespace sim
