#include "sim/peripherals/sysctl/sysctl.h"

#include <array>

#include "board/regs/sysctl.h"

namespace sim {

namespace {

constexpr bool bit(std::uint32_t value, unsigned n) { return (value >> n) & 1u; }

// The chip takes a few cycles to raise a ready bit; the model raises it with the clock.
template <typename Clocked>
std::uint32_t readyBits(unsigned count, Clocked clocked) {
    std::uint32_t bits = 0;
    for (unsigned n = 0; n < count; ++n)
        if (clocked(n)) bits |= 1u << n;
    return bits;
}

}  // namespace

bool SysCtl::gpioClocked(unsigned port) const {
    return port < kGpioPorts && (bit(rcgc2_, port) || bit(rcgcgpio_, port));
}

bool SysCtl::uartClocked(unsigned n) const {
    // RCGC1 gates UART0 in bit 0; its other UART bits are not modelled.
    const bool legacy = n == 0 && (rcgc1_ & RCGC1_UART0);
    return n < kUarts && (legacy || bit(rcgcuart_, n));
}

bool SysCtl::i2cClocked(unsigned n) const { return n < kI2cModules && bit(rcgci2c_, n); }

std::uint32_t SysCtl::gpioReady() const {
    return readyBits(kGpioPorts, [this](unsigned n) { return gpioClocked(n); });
}

std::uint32_t SysCtl::uartReady() const {
    return readyBits(kUarts, [this](unsigned n) { return uartClocked(n); });
}

std::uint32_t SysCtl::i2cReady() const {
    return readyBits(kI2cModules, [this](unsigned n) { return i2cClocked(n); });
}

std::uint32_t SysCtl::read(std::uint32_t offset) {
    switch (offset) {
    case RCGC1: return rcgc1_;
    case RCGC2: return rcgc2_;
    case RCGCGPIO: return rcgcgpio_;
    case RCGCUART: return rcgcuart_;
    case RCGCI2C: return rcgci2c_;
    case PRGPIO: return gpioReady();
    case PRUART: return uartReady();
    case PRI2C: return i2cReady();
    default: reportUnknown(false, offset, 0); return 0;
    }
}

void SysCtl::write(std::uint32_t offset, std::uint32_t value) {
    const auto clocks = [this] { return std::array{gpioReady(), uartReady(), i2cReady()}; };
    const auto before = clocks();
    switch (offset) {
    case RCGC1: rcgc1_ = value; break;
    case RCGC2: rcgc2_ = value; break;
    case RCGCGPIO: rcgcgpio_ = value; break;
    case RCGCUART: rcgcuart_ = value; break;
    case RCGCI2C: rcgci2c_ = value; break;
    case PRGPIO:
    case PRUART:
    case PRI2C: return;  // read-only: the chip ignores the write
    default: reportUnknown(true, offset, value); return;
    }
    if (clocks() != before) gatingChanged.emit();
}

}  // namespace sim
