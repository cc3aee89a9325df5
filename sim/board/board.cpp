#include "sim/board/board.h"

#include <stdexcept>
#include <utility>

#include "board/regs/dwt.h"
#include "board/regs/gpio.h"
#include "board/regs/i2c.h"
#include "board/regs/scb.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "sim/peripherals/unmodelled/chip_blocks.h"

namespace sim {

namespace {

constexpr std::array<std::uint32_t, Board::kGpioPorts> kGpioBases{GPIO_PORTA_BASE, GPIO_PORTB_BASE, GPIO_PORTC_BASE,
                                                                  GPIO_PORTD_BASE, GPIO_PORTE_BASE, GPIO_PORTF_BASE};
constexpr unsigned kU0TxPin = 1;  // PA1
constexpr PinId kI2c3Scl{'D', 0};
constexpr PinId kI2c3Sda{'D', 1};

}  // namespace

Board::Board(const WiringOptions& options) : Board(boardWiring(options)) {}

Board::Board(const Wiring& wiring)
    : gpio_{GpioPort{'A', clock}, GpioPort{'B', clock}, GpioPort{'C', clock},
            GpioPort{'D', clock}, GpioPort{'E', clock}, GpioPort{'F', clock}} {
    mapBlock(SYSCTL_BASE, kBlockSize, sysctl, "System Control");
    for (unsigned port = 0; port < kGpioPorts; ++port)
        mapBlock(kGpioBases[port], kBlockSize, gpio_[port], std::string("GPIO Port ") + gpio_[port].letter(),
                 [this, port] { return sysctl.gpioClocked(port); });
    mapBlock(UART0_BASE, kBlockSize, uart0, "UART0", [this] { return sysctl.uartClocked(0); });
    mapBlock(I2C3_BASE, kBlockSize, i2c3, "I2C3", [this] { return sysctl.i2cClocked(3); });
    mapBlock(SCS_BASE, SCS_SIZE, scs, "System Control Space");
    mapBlock(DWT_BASE, DWT_SIZE, dwt, "Data Watchpoint and Trace");
    mapUnmodelledBlocks();
    subscriptions_.push_back(
        sysctl.interruptChanged.subscribe([this](bool high) { scs.setInterruptLine(SYSCTL_IRQ, high); }));
    subscriptions_.push_back(
        uart0.interruptChanged.subscribe([this](bool high) { scs.setInterruptLine(UART0_IRQ, high); }));
    constexpr std::array<std::uint32_t, kGpioPorts> kGpioIrqs{GPIO_PORTA_IRQ, GPIO_PORTB_IRQ, GPIO_PORTC_IRQ,
                                                              GPIO_PORTD_IRQ, GPIO_PORTE_IRQ, GPIO_PORTF_IRQ};
    for (unsigned port = 0; port < kGpioPorts; ++port)
        subscriptions_.push_back(gpio_[port].interruptChanged.subscribe(
            [this, irq = kGpioIrqs[port]](bool high) { scs.setInterruptLine(irq, high); }));
    subscriptions_.push_back(
        i2c3.interruptChanged.subscribe([this](bool high) { scs.setInterruptLine(I2C3_IRQ, high); }));

    // UART0's transmitter holds its line high between frames.
    gpio('A').setAlternateDrive(kU0TxPin, GPIOPCTL_PA1_U0TX, Drive::High);

    buildNets(wiring);
    for (GpioPort& port : gpio_) connectPort(port);
    i2c3Bus.connect(net(kI2c3Scl), net(kI2c3Sda));
    // I2C3 drives its pins through their alternate function; only the others' drives hold a line.
    const auto heldByOthers = [this](PinId pin) {
        return net(pin).othersDrive(chipParties_[pin.index()]) == Drive::Low;
    };
    i2c3.connect(
        i2c3Bus, [this] { return i2c3Routed(); },
        {[this](Drive d) { gpio(kI2c3Scl.port).setAlternateDrive(kI2c3Scl.pin, GPIOPCTL_PD0_I2C3SCL, d); },
         [this](Drive d) { gpio(kI2c3Sda.port).setAlternateDrive(kI2c3Sda.pin, GPIOPCTL_PD1_I2C3SDA, d); },
         [heldByOthers] { return heldByOthers(kI2c3Scl); }, [heldByOthers] { return heldByOthers(kI2c3Sda); }});
    addDevices(wiring);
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

void Board::buildNets(const Wiring& wiring) {
    // Each pin starts on a net of its own; a link merges its two pins' nets.
    std::array<unsigned, PinId::kCount> group{};
    for (unsigned i = 0; i < PinId::kCount; ++i) group[i] = i;
    for (const Link& link : wiring.links) {
        const unsigned from = group[link.b.index()], to = group[link.a.index()];
        for (unsigned& g : group)
            if (g == from) g = to;
    }
    for (unsigned i = 0; i < PinId::kCount; ++i) {
        if (group[i] != i) continue;
        std::string name;
        for (unsigned j = 0; j < PinId::kCount; ++j)
            if (group[j] == i) name += (name.empty() ? "" : "/") + PinId::fromIndex(j).name();
        nets_.push_back(std::make_unique<Net>(clock, name));
        Net& net = *nets_.back();
        subscriptions_.push_back(net.changed.subscribe([this, &net](const Net::Change& change) {
            if (!change.contended) return;
            const Contention& c = contentions_.emplace_back(Contention{change.at, net.name(), net.drivers()});
            contentionStarted.emit(c);
        }));
        for (unsigned j = 0; j < PinId::kCount; ++j)
            if (group[j] == i) pinNets_[j] = &net;
    }
    for (const Part& part : wiring.parts)
        for (const Wire& wire : part.wires)
            if (wire.pulledUp)
                net(wire.pin).set(net(wire.pin).attach(wire.pin.name() + " pull-up resistor"), Drive::PullUp);
}

void Board::connectPort(GpioPort& port) {
    for (std::uint8_t n = 0; n < GpioPort::kPins; ++n) {
        const PinId pin{port.letter(), n};
        Net& pinNet = net(pin);
        chipParties_[pin.index()] = pinNet.attach(pin.name());
        subscriptions_.push_back(pinNet.changed.subscribe(
            [&port, n](const Net::Change& change) { port.setInput(n, change.level == Level::High); }));
        port.setInput(n, pinNet.high());
    }
    subscriptions_.push_back(
        port.drivesChanged.subscribe([this, &port](std::uint8_t pins) { applyDrives(port, pins); }));
    applyDrives(port, GPIO_ALL_PINS);
}

void Board::applyDrives(const GpioPort& port, std::uint8_t pins) {
    // A write that changes several pins changes them at once for whoever watches the nets.
    std::array<Net*, GpioPort::kPins> changed{};
    for (std::uint8_t n = 0; n < GpioPort::kPins; ++n)
        if (pins & GPIO_PIN(n)) {
            const PinId pin{port.letter(), n};
            net(pin).stage(chipParties_[pin.index()], port.pinDrive(n));
        }
    for (std::uint8_t n = 0; n < GpioPort::kPins; ++n)
        if (pins & GPIO_PIN(n)) {
            Net& pinNet = net({port.letter(), n});
            if (pinNet.settle()) changed[n] = &pinNet;
        }
    for (Net* net : changed)
        if (net) net->notify();
}

void Board::addDevices(const Wiring& wiring) {
    for (const Part& part : wiring.parts)
        for (const Wire& wire : part.wires) {
            Net& wireNet = net(wire.pin);
            const Net::Party party = wireNet.attach(std::string(part.name) + " " + std::string(wire.terminal));
            std::function<bool()> routed = [] { return true; };
            if (wire.function != 0)
                routed = [this, pin = wire.pin, function = wire.function] { return muxedTo(pin, function); };
            terminals_.emplace(std::pair{std::string(part.name), std::string(wire.terminal)},
                               std::make_unique<Terminal>(wire.pin, wireNet, party, std::move(routed)));
        }
    for (const Part& part : wiring.parts) devices_.push_back(part.model({*this, part}));
}

void Board::resetChip() {
    sysctl.reset();
    for (GpioPort& port : gpio_) port.reset();
    uart0.reset();
    i2c3.reset();
    dwt.reset();
}

Terminal& PartSite::terminal(std::string_view name) const { return board.terminal(part.name, name); }

Terminal& Board::terminal(std::string_view part, std::string_view name) const {
    const auto found = terminals_.find(std::pair{std::string(part), std::string(name)});
    if (found == terminals_.end())
        throw std::out_of_range("the wiring has no terminal " + std::string(name) + " of " + std::string(part));
    return *found->second;
}

bool Board::muxedTo(PinId pin, std::uint32_t function) const {
    const GpioPort& port = gpio(pin.port);
    const std::uint32_t bit = GPIO_PIN(pin.pin);
    return (port.afsel() & bit) && (port.den() & bit) && GPIOPCTL_FUNCTION(port.pctl(), pin.pin) == function;
}

bool Board::i2c3Routed() const {
    return muxedTo(kI2c3Scl, GPIOPCTL_PD0_I2C3SCL) && muxedTo(kI2c3Sda, GPIOPCTL_PD1_I2C3SDA) &&
           (gpio(kI2c3Sda.port).odr() & GPIO_PIN(kI2c3Sda.pin));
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
    subscriptions_.push_back(block.unknownAccess.subscribe([this, base](const RegisterBlock::UnknownAccess& a) {
        bus.report({BusFault::Kind::Unmapped, a.write, base + a.offset, a.value});
    }));
}

}  // namespace sim
