#include "sim/board/board.h"

#include <bit>
#include <stdexcept>
#include <utility>

#include "board/regs/gpio.h"
#include "board/regs/scb.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "board/switches.h"
#include "sim/peripherals/unmodelled/chip_blocks.h"

namespace sim {

namespace {

constexpr std::array<std::uint32_t, Board::kGpioPorts> kGpioBases{GPIO_PORTA_BASE, GPIO_PORTB_BASE, GPIO_PORTC_BASE,
                                                                  GPIO_PORTD_BASE, GPIO_PORTE_BASE, GPIO_PORTF_BASE};
constexpr unsigned kPortF = 5;
constexpr unsigned kSw1Pin = std::countr_zero(SW1);
constexpr unsigned kSw2Pin = std::countr_zero(SW2);

}  // namespace

Board::Board()
    : gpio_{GpioPort{'A', clock}, GpioPort{'B', clock}, GpioPort{'C', clock},
            GpioPort{'D', clock}, GpioPort{'E', clock}, GpioPort{'F', clock}},
      led(gpio_[kPortF]),
      sw1(gpio_[kPortF], kSw1Pin),
      sw2(gpio_[kPortF], kSw2Pin) {
    mapBlock(SYSCTL_BASE, kBlockSize, sysctl, "System Control");
    for (unsigned port = 0; port < kGpioPorts; ++port)
        mapBlock(kGpioBases[port], kBlockSize, gpio_[port], std::string("GPIO Port ") + gpio_[port].letter(),
                 [this, port] { return sysctl.gpioClocked(port); });
    mapBlock(UART0_BASE, kBlockSize, uart0, "UART0", [this] { return sysctl.uartClocked(0); });
    mapBlock(SCS_BASE, SCS_SIZE, scs, "System Control Space");
    mapUnmodelledBlocks();
}

void Board::mapUnmodelledBlocks() {
    for (const ChipBlock& b : chipBlocks()) {
        if (bus.find(b.base)) continue;
        auto& block = *unmodelled_.emplace_back(std::make_unique<UnmodelledBlock>(b.name, bus.unmodelled));
        std::function<bool()> clocked;
        if (b.kind) clocked = [this, kind = *b.kind, n = b.instance] { return sysctl.clocked(kind, n); };
        bus.map(b.base, kBlockSize, block, b.name, std::move(clocked));
    }
}

const GpioPort& Board::gpio(char letter) const {
    const unsigned port = static_cast<unsigned>(letter - 'A');
    if (port >= kGpioPorts) throw std::out_of_range(std::string("no GPIO port ") + letter);
    return gpio_[port];
}

GpioPort& Board::gpio(char letter) { return const_cast<GpioPort&>(std::as_const(*this).gpio(letter)); }

std::array<GpioPort*, Board::kGpioPorts> Board::gpioPorts() {
    std::array<GpioPort*, kGpioPorts> ports{};
    for (unsigned port = 0; port < kGpioPorts; ++port) ports[port] = &gpio_[port];
    return ports;
}

void Board::mapBlock(std::uint32_t base, std::uint32_t size, RegisterBlock& block, std::string name,
                     std::function<bool()> clocked) {
    bus.map(base, size, block, std::move(name), std::move(clocked));
    unknownAccessReports_.push_back(block.unknownAccess.subscribe([this, base](const RegisterBlock::UnknownAccess& a) {
        bus.report({BusFault::Kind::Unmapped, a.write, base + a.offset, a.value});
    }));
}

}  // namespace sim
