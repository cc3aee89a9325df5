#pragma once
// System Control: identification, reset cause, clock configuration and clock gating with the
// peripheral present and ready registers. A peripheral's clock runs while its run-mode gating
// bit is set, and its registers answer once the clock has settled. RCC's PWM divider (USEPWMDIV,
// PWMDIV) sets the PWM modules' clock from the system clock.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/events/signal.h"
#include "sim/peripherals/block.h"
#include "sim/peripherals/register_block.h"
#include "sim/time/clock.h"

namespace sim {

class SysCtl : public RegisterBlock {
public:
    static constexpr unsigned kGpioPorts = 6;  // A..F
    static constexpr unsigned kUarts = 8;
    static constexpr unsigned kI2cModules = 4;
    // System clocks from enabling a peripheral's clock until its registers may be accessed.
    static constexpr Cycles kSettleCycles = 3;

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

    // The PWM clock of `clocks` follows the system clock and RCC's divider.
    SysCtl(Clock& clock, ChipClocks& clocks);
    static std::unique_ptr<Block> build(const BlockSite& site);
    SysCtl(const SysCtl&) = delete;
    SysCtl& operator=(const SysCtl&) = delete;
    ~SysCtl() override;

    void reset() override;
    void addState(BlockState& state) const override;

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

private:
    static constexpr unsigned kKinds = 24;  // words in each per-peripheral bank

    // Gating bits of each kind: the per-peripheral register or'ed with the legacy bits.
    std::uint32_t gating(Kind kind) const;
    std::uint32_t ready(Kind kind) const;
    void gatingWritten();
    void updatePwmClock();

    Clock& clock_;
    ChipClocks& clocks_;
    Subscription systemClockWatch_;
    std::array<std::uint32_t, kKinds> running_{};             // clocks on, by kind
    std::array<std::array<Cycles, 32>, kKinds> settlesAt_{};  // when each started clock settles
    std::vector<Clock::EventId> settleEvents_;
};

}  // namespace sim
