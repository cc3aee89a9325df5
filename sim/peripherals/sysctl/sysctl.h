#pragma once
// System Control: identification, reset cause, the clock tree (the main oscillator and its
// power-up, the PLL and its lock, the system divider; see clock_tree.h) with its interrupt, and
// clock gating with the peripheral present and ready registers. A peripheral's clock runs while
// its run-mode gating bit is set, and its registers answer once the clock has settled. The system
// clock's rate is one value, systemClock(), that whoever runs from it hears of through the chip's
// system clock signal; RCC's PWM divider (USEPWMDIV, PWMDIV) sets the PWM modules' clock from it.
// Not modelled: MOSCCTL's clock validation and no-crystal settings, the PLLFREQ registers
// following XTAL (they read their reset values), the deep-sleep clock.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sim/events/signal.h"
#include "sim/peripherals/block.h"
#include "sim/peripherals/flash/flash_protection.h"
#include "sim/peripherals/register_block.h"
#include "sim/peripherals/sysctl/clock_tree.h"
#include "sim/time/clock.h"
#include "sim/time/clock_signal.h"

namespace sim {

class SysCtl : public RegisterBlock {
public:
    static constexpr unsigned kGpioPorts = 6;  // A..F
    static constexpr unsigned kUarts = 8;
    static constexpr unsigned kI2cModules = 4;
    // System clocks from enabling a peripheral's clock until its registers may be accessed.
    static constexpr Cycles kSettleCycles = 3;
    // From clearing MOSCDIS until the main oscillator runs and RIS.MOSCPUPRIS sets.
    static constexpr Time kMoscStartup = milliseconds(1);
    // From powering the PLL up (or changing its input) until it locks: in its reference clocks.
    static constexpr std::uint64_t kPllLockReferenceClocks = 512;

    // Peripheral kinds, numbered as their word in the per-peripheral register banks.
    enum class Kind : unsigned {
        Watchdog = 0,
        Timer = 1,
        Gpio = 2,
        Dma = 3,
        Hibernation = 5,
        Uart = 6,
        Ssi = 7,
        I2c = 8,
        Usb = 10,
        Can = 13,
        Adc = 14,
        Comparator = 15,
        Pwm = 16,
        Qei = 17,
        Eeprom = 22,
        WideTimer = 23,
    };

    // The system clock of `clocks` is set to the clock tree's rate whenever it changes; its PWM
    // clock follows the system clock and RCC's divider. The flash's non-volatile registers
    // (FMPREn, FMPPEn, BOOTCFG, USER_REGn) are shown in this page from `protection`, which the
    // flash controller shares; without one the block has its own.
    SysCtl(Clock& clock, ChipClocks& clocks);
    SysCtl(Clock& clock, ChipClocks& clocks, FlashProtection& protection);
    static std::unique_ptr<Block> build(const BlockSite& site);
    SysCtl(const SysCtl&) = delete;
    SysCtl& operator=(const SysCtl&) = delete;
    ~SysCtl() override;

    // Every register back to its reset value but RESC, which holds the causes of the resets
    // since software last cleared it.
    void reset() override;
    void addState(BlockState& state) const override;
    // A reset's cause joins those in RESC; a power-on reset clears the others.
    void recordReset(ResetCause cause);
    std::vector<Signal<bool>*> interruptLines() override { return {&interruptChanged}; }

    // The legacy registers (RCGC0-2) and the per-peripheral ones (RCGCGPIO, RCGCUART, ...) gate
    // the same clocks. How the two couple on the chip is not documented, so a clock runs while
    // either register has its bit set. A block is clocked once its clock has run for
    // kSettleCycles; its PRx bit reads 1 from then on.
    bool clocked(Kind kind, unsigned instance) const;
    bool gpioClocked(unsigned port) const { return clocked(Kind::Gpio, port); }  // port 0..5 = A..F
    bool uartClocked(unsigned n) const { return clocked(Kind::Uart, n); }
    bool i2cClocked(unsigned n) const { return clocked(Kind::I2c, n); }

    // Emitted after every change of what clocked() gives: a clock turned off, or one that has
    // settled after being turned on.
    Signal<> gatingChanged;

    // The system clock as the clock tree gives it now.
    const SystemClock& systemClock() const { return systemClock_; }
    bool moscRunning() const { return moscRunning_; }
    bool pllLocked() const { return pllLocked_; }

    // The System Control interrupt line: high while MISC is not 0. Emitted on every change.
    Signal<bool> interruptChanged;

private:
    static constexpr unsigned kKinds = 24;  // words in each per-peripheral bank

    // Gating bits of each kind: the per-peripheral register or'ed with the legacy bits.
    std::uint32_t gating(Kind kind) const;
    std::uint32_t ready(Kind kind) const;
    void gatingWritten();
    void updatePwmClock();
    // After a write of RCC or RCC2: starts or stops the main oscillator, restarts the PLL's lock
    // when its power or input changed, and takes the new system clock.
    void clockTreeWritten();
    void moscPoweredUp();
    // Restarts the PLL's lock when its power or its input changed.
    void followPllInput();
    void updateSystemClock();
    void raise(std::uint32_t rawInterrupts);
    void updateInterrupt();
    void cancelClockEvents();

    void defineRows();
    void addFlashRegisters(std::vector<Register>& rows);

    Clock& clock_;
    ChipClocks& clocks_;
    Subscription systemClockWatch_;
    std::unique_ptr<FlashProtection> ownProtection_;
    FlashProtection& protection_;
    std::vector<std::uint32_t> flashRegisters_;               // the offsets of the rows showing protection_
    std::array<std::uint32_t, kKinds> running_{};             // clocks on, by kind
    std::array<std::array<Cycles, 32>, kKinds> settlesAt_{};  // the cycle each started clock settles at
    std::vector<Clock::EventId> settleEvents_;

    ClockSettings settings_;
    bool moscRunning_ = false;
    std::optional<Clock::EventId> moscEvent_;
    // What the PLL locks to while powered: its reference and its output from it (0: none).
    struct PllInput {
        ClockSource reference = ClockSource::None;
        std::uint64_t outputHz = 0;
        bool operator==(const PllInput&) const = default;
    };
    PllInput pllInput_;
    bool pllLocked_ = false;
    std::optional<Clock::EventId> pllEvent_;
    SystemClock systemClock_;
    bool interruptLine_ = false;
};

}  // namespace sim
