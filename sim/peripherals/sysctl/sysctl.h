#pragma once
// System Control: run-mode clock gating and the peripheral-ready bits that follow it.
#include <cstdint>
#include "sim/events/signal.h"
#include "sim/peripherals/register_block.h"

namespace sim {

class SysCtl : public RegisterBlock {
public:
    static constexpr unsigned kGpioPorts = 6;  // A..F
    static constexpr unsigned kUarts = 8;
    static constexpr unsigned kI2cModules = 4;

    std::uint32_t read(std::uint32_t offset) override;
    void write(std::uint32_t offset, std::uint32_t value) override;

    // The legacy registers (RCGC1, RCGC2) and the per-peripheral ones (RCGCGPIO, RCGCUART,
    // RCGCI2C) gate the same clocks. How the two couple on the chip is not documented, so a
    // block runs while either register has its bit set.
    bool gpioClocked(unsigned port) const;  // port 0..5 = A..F
    bool uartClocked(unsigned n) const;
    bool i2cClocked(unsigned n) const;

    // Emitted after every write that turns a clock on or off.
    Signal<> gatingChanged;

private:
    // Ready bits as PRGPIO, PRUART and PRI2C show them: bit n set while block n is clocked.
    std::uint32_t gpioReady() const;
    std::uint32_t uartReady() const;
    std::uint32_t i2cReady() const;

    std::uint32_t rcgc1_ = 0;
    std::uint32_t rcgc2_ = 0;
    std::uint32_t rcgcgpio_ = 0;
    std::uint32_t rcgcuart_ = 0;
    std::uint32_t rcgci2c_ = 0;
};

}  // namespace sim
