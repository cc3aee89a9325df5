#include "sim/board/board.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "board/regs/gpio.h"
#include "sim/peripherals/gpio/pin_functions.h"

namespace sim {

namespace {

// The pin that carries a signal of the chip ("U0TX", "I2C3SCL") and its GPIOPCTL code.
std::optional<PinFunction> signalPin(const std::string& signal) {
    for (const PinFunction& f : pinFunctions())
        if (signal == f.name) return f;
    return std::nullopt;
}

PinId pinOf(const PinFunction& f) { return {f.port, static_cast<std::uint8_t>(f.pin)}; }

// The instance number of a block, as in UART<n>.
std::string instanceOf(const Chip::Entry& e) { return std::to_string(e.row.gate ? e.row.gate->instance : 0); }

}  // namespace

// Where the board puts a part's device: its terminals, and what they lead to.
class Board::Site : public PartSite {
public:
    Site(Board& board, const Part& part) : PartSite(part), board_(board) {}

    Clock& clock() const override { return board_.clock; }
    Terminal& terminal(std::string_view name) const override { return board_.terminal(part().name, name); }
    I2cBus& i2cBus(const Terminal& scl, const Terminal& sda) const override {
        return board_.i2cBus(scl.net(), sda.net());
    }
    Net& net(PinId pin) const override { return board_.net(pin); }
    std::string pinFunction(PinId pin) const override { return board_.gpio(pin.port).pinFunction(pin.pin); }

protected:
    Block& blockAt(const Terminal& terminal) const override {
        const PinId pin = terminal.pin();
        for (const PinFunction& f : pinFunctions())
            if (pinOf(f) == pin && f.code == terminal.function())
                for (const Chip::Entry& e : board_.chip.blocks())
                    if (e.modelled() && e.row.name == std::string_view(f.block)) return *e.block;
        throw std::out_of_range(name() + ": no modelled block behind " + pin.name() + " function " +
                                std::to_string(terminal.function()));
    }

private:
    Board& board_;
};

Board::Board(const WiringOptions& options) : Board(boardWiring(options)) {}

Board::Board(Wiring wiring) : wiring_(std::move(wiring)) {
    attachMemory(plainMemory);
    for (GpioPort* port : chip.blocksOf<GpioPort>()) gpio_.at(static_cast<unsigned>(port->letter() - 'A')) = port;
    driveIdleLines();
    buildNets();
    for (GpioPort* port : gpio_) connectPort(*port);
    connectI2cMasters();
    connectPwmOutputs();
    connectAnalogInputs();
    addDevices();
}

void Board::connectPwmOutputs() {
    for (const Chip::Entry& e : chip.blocks()) {
        auto* pwm = dynamic_cast<Pwm*>(e.block.get());
        if (!pwm) continue;
        // Each output on every pin that can carry it, for as long as GPIOPCTL selects it there.
        const std::string prefix = "M" + instanceOf(e) + "PWM";
        std::array<std::vector<PinFunction>, Pwm::kOutputs> pins;
        for (const PinFunction& f : pinFunctions())
            for (unsigned n = 0; n < Pwm::kOutputs; ++n)
                if (prefix + std::to_string(n) == f.name) pins[n].push_back(f);
        const auto drive = [this, pins](unsigned n, bool high) {
            for (const PinFunction& f : pins[n])
                gpio(f.port).setAlternateDrive(f.pin, f.code, high ? Drive::High : Drive::Low);
        };
        for (unsigned n = 0; n < Pwm::kOutputs; ++n) drive(n, pwm->output(n));
        subscriptions_.push_back(pwm->outputChanged.subscribe(drive));
    }
}

void Board::connectAnalogInputs() {
    // A pin reaches the converters in analog mode: GPIOAMSEL set, GPIODEN clear, GPIOAFSEL set.
    for (Adc* adc : chip.blocksOf<Adc>())
        for (const AnalogPin& a : analogPins())
            adc->connectInput(a.channel, [this, pin = PinId{a.port, static_cast<std::uint8_t>(a.pin)}] {
                const GpioPort& port = gpio(pin.port);
                const std::uint32_t bit = GPIO_PIN(pin.pin);
                const bool analog = (port.amsel() & bit) && (port.afsel() & bit) && !(port.den() & bit);
                return analog ? std::optional<double>(net(pin).voltage()) : std::nullopt;
            });
}

Board::~Board() = default;

void Board::driveIdleLines() {
    // A UART's transmitter holds its line high between frames.
    for (const Chip::Entry& e : chip.blocks())
        if (dynamic_cast<Uart*>(e.block.get()))
            if (const auto tx = signalPin("U" + instanceOf(e) + "TX"))
                gpio(tx->port).setAlternateDrive(tx->pin, tx->code, Drive::High);
}

void Board::connectI2cMasters() {
    for (const Chip::Entry& e : chip.blocks()) {
        if (auto* master = dynamic_cast<I2cMaster*>(e.block.get())) {
            const auto scl = signalPin("I2C" + instanceOf(e) + "SCL");
            const auto sda = signalPin("I2C" + instanceOf(e) + "SDA");
            if (!scl || !sda) continue;
            // The master reaches its bus while both pins carry it, the data line open drain. It
            // drives its pins through their alternate function; only the others' drives hold a line.
            const auto drive = [this](PinFunction f) {
                return [this, f](Drive d) { gpio(f.port).setAlternateDrive(f.pin, f.code, d); };
            };
            const auto heldByOthers = [this](PinFunction f) {
                return [this, pin = pinOf(f)] { return net(pin).othersDrive(chipParties_[pin.index()]) == Drive::Low; };
            };
            master->connect(i2cBus(net(pinOf(*scl)), net(pinOf(*sda))),
                            [this, scl = *scl, sda = *sda] {
                                return muxedTo(pinOf(scl), scl.code) && muxedTo(pinOf(sda), sda.code) &&
                                       (gpio(sda.port).odr() & GPIO_PIN(sda.pin));
                            },
                            {drive(*scl), drive(*sda), heldByOthers(*scl), heldByOthers(*sda)});
        }
    }
}

I2cBus& Board::i2cBus(Net& scl, Net& sda) {
    for (const auto& bus : i2cBuses_)
        if (bus->on(scl, sda)) return *bus;
    I2cBus& bus = *i2cBuses_.emplace_back(std::make_unique<I2cBus>());
    bus.connect(scl, sda);
    return bus;
}

void Board::buildNets() {
    const Wiring& wiring = wiring_;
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
        for (const Wire& wire : part.wires) {
            if (wire.pulledUp)
                net(wire.pin).set(net(wire.pin).attach(wire.pin.name() + " pull-up resistor"), Drive::PullUp);
            if (wire.pulledDown)
                net(wire.pin).set(net(wire.pin).attach(wire.pin.name() + " pull-down resistor"), Drive::PullDown);
        }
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

void Board::addDevices() {
    const Wiring& wiring = wiring_;
    for (const Part& part : wiring.parts)
        for (const Wire& wire : part.wires) {
            Net& wireNet = net(wire.pin);
            const Net::Party party = wireNet.attach(part.name + " " + wire.terminal);
            std::function<bool()> routed = [] { return true; };
            if (wire.function != 0)
                routed = [this, pin = wire.pin, function = wire.function] { return muxedTo(pin, function); };
            terminals_.emplace(std::pair{part.name, wire.terminal},
                               std::make_unique<Terminal>(wire.pin, wire.function, wireNet, party, std::move(routed)));
        }
    for (const Part& part : wiring.parts) {
        const Site& site = *sites_.emplace_back(std::make_unique<Site>(*this, part));
        devices_.push_back(part.model(site));
    }
}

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

const GpioPort& Board::gpio(char letter) const {
    const unsigned port = static_cast<unsigned>(letter - 'A');
    if (port >= kGpioPorts) throw std::out_of_range(std::string("no GPIO port ") + letter);
    return *gpio_[port];
}

GpioPort& Board::gpio(char letter) { return const_cast<GpioPort&>(std::as_const(*this).gpio(letter)); }

}  // namespace sim
