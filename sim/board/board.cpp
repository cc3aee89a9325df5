/*
 * Wires the chip's blocks, the nets and the devices together from a wiring description, then
 * leaves the running to callbacks. Links merge pins into shared nets, the pin function table tells
 * which pins can carry a block's signal, and the parts' devices come last, on top of both.
 * Afterwards a block's output sets a port's alternate drive, the port announces changed drives,
 * applyDrives puts them on the nets, and the nets' changes return as port inputs and block inputs.
 * The constructor's order matters: ports are looked up before anything drives them, and nets exist
 * before ports, blocks and terminals attach to them.
 */
#include "sim/board/board.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "board/regs/gpio.h"
#include "board/regs/timer.h"
#include "sim/peripherals/gpio/pin_functions.h"
#include "sim/peripherals/ssi/ssi.h"
#include "sim/peripherals/timer/timer.h"

namespace sim {

namespace {

// The pin that carries a signal of the chip ("U0TX", "I2C3SCL") and its GPIOPCTL code; the first
// of them for a signal that more than one pin can carry.
std::optional<PinFunction> signalPin(const std::string& signal) {
    for (const PinFunction& f : pinFunctions())
        if (signal == f.name) return f;
    return std::nullopt;
}

// Every pin that can carry the signal.
std::vector<PinFunction> signalPins(const std::string& signal) {
    std::vector<PinFunction> pins;
    for (const PinFunction& f : pinFunctions())
        if (signal == f.name) pins.push_back(f);
    return pins;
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
        // Buses are looked up by net, not by pin, so devices wired to different pins that a link
        // joins still share one bus.
        return board_.i2cBus(scl.net(), sda.net());
    }
    SpiBus& spiBus(const Terminal& clock, const Terminal& data) const override {
        return board_.spiBus(clock.net(), data.net());
    }
    Net& net(PinId pin) const override { return board_.net(pin); }
    std::string pinFunction(PinId pin) const override { return board_.gpio(pin.port).pinFunction(pin.pin); }

protected:
    // Works backwards from a wire: its pin and function code select a row of the pin function
    // table, and that row's block name selects the chip's entry. Entries that are not modelled are
    // passed over before their block pointer is used, so a wire to one of them ends in the
    // exception, as does a code the pin does not have.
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
    // Fills the table that gpio() dereferences, so it comes before every connect step. Port 'A'
    // goes to slot 0 and 'F' to slot 5; at() throws for a letter beyond the array.
    for (GpioPort* port : chip.blocksOf<GpioPort>()) gpio_.at(static_cast<unsigned>(port->letter() - 'A')) = port;
    // Runs while no net exists yet: the drives are just recorded in the ports, and connectPort
    // puts them on the nets with its first applyDrives.
    driveIdleLines();
    buildNets();
    for (GpioPort* port : gpio_) connectPort(*port);
    connectModemLines();
    connectI2cMasters();
    connectTimers();
    connectSsis();
    connectPwmOutputs();
    connectAnalogInputs();
    addDevices();
}

void Board::connectPwmOutputs() {
    for (const Chip::Entry& e : chip.blocks()) {
        // A block of another type, or a null block pointer, gives null here and is passed over.
        auto* pwm = dynamic_cast<Pwm*>(e.block.get());
        if (!pwm) continue;
        // Each output on every pin that can carry it, for as long as GPIOPCTL selects it there.
        const std::string prefix = "M" + instanceOf(e) + "PWM";
        // Sorts the pins by output number once, so that a change needs no search by name. With
        // instance 0, a function named M0PWM3 lands in pins[3].
        std::array<std::vector<PinFunction>, Pwm::kOutputs> pins;
        for (const PinFunction& f : pinFunctions())
            for (unsigned n = 0; n < Pwm::kOutputs; ++n)
                if (prefix + std::to_string(n) == f.name) pins[n].push_back(f);
        const auto drive = [this, pins](unsigned n, bool high) {
            for (const PinFunction& f : pins[n])
                gpio(f.port).setAlternateDrive(f.pin, f.code, high ? Drive::High : Drive::Low);
        };
        // Puts the present levels on the pins at once, instead of leaving them unset until the
        // first outputChanged.
        for (unsigned n = 0; n < Pwm::kOutputs; ++n) drive(n, pwm->output(n));
        subscriptions_.push_back(pwm->outputChanged.subscribe(drive));
    }
}

void Board::connectAnalogInputs() {
    // A pin reaches the converters in analog mode: GPIOAMSEL set, GPIODEN clear, GPIOAFSEL set.
    for (Adc* adc : chip.blocksOf<Adc>())
        for (const AnalogPin& a : analogPins())
            adc->connectInput(a.channel, [this, pin = PinId{a.port, static_cast<std::uint8_t>(a.pin)}] {
                // The registers are read inside the callback, not when it is connected, so
                // firmware may switch the pin to or from analog mode at any time.
                const GpioPort& port = gpio(pin.port);
                const std::uint32_t bit = GPIO_PIN(pin.pin);
                const bool analog = (port.amsel() & bit) && (port.afsel() & bit) && !(port.den() & bit);
                // An empty result means that the pin is not connected to the converter, which is
                // different from a connected pin at 0 V.
                return analog ? std::optional<double>(net(pin).voltage()) : std::nullopt;
            });
}

// Defaulted here and not in the header, because destroying sites_ needs the complete Site type,
// which is defined in this file.
Board::~Board() = default;

void Board::driveIdleLines() {
    // A UART's transmitter holds its line high between frames, on whichever pin carries it.
    for (const Chip::Entry& e : chip.blocks())
        if (dynamic_cast<Uart*>(e.block.get()))
            for (const PinFunction& tx : signalPins("U" + instanceOf(e) + "TX"))
                gpio(tx.port).setAlternateDrive(tx.pin, tx.code, Drive::High);
}

void Board::connectModemLines() {
    for (Uart* uart : chip.blocksOf<Uart>()) {
        const std::string prefix = "U" + std::to_string(uart->instance());
        const std::vector<PinFunction> rts = signalPins(prefix + "RTS");
        const std::vector<PinFunction> cts = signalPins(prefix + "CTS");
        // A UART without flow-control pins in the table is left alone, and its clear-to-send input
        // is not touched.
        if (rts.empty() && cts.empty()) continue;
        // U<n>RTS is driven low while asserted, on every pin that can carry it.
        const auto driveRts = [this, rts](bool asserted) {
            for (const PinFunction& f : rts)
                gpio(f.port).setAlternateDrive(f.pin, f.code, asserted ? Drive::Low : Drive::High);
        };
        driveRts(uart->requestToSend());
        subscriptions_.push_back(uart->requestToSendChanged.subscribe(driveRts));
        // U<n>CTS is asserted while a pin set to carry it reads low.
        const auto followCts = [this, uart, cts] {
            // Starts from false and looks at every candidate pin again, so the result does not
            // depend on which pin changed. One selected pin that reads low is enough; with no pin
            // selected, CTS is not asserted.
            bool asserted = false;
            for (const PinFunction& f : cts)
                asserted = asserted || (muxedTo(pinOf(f), f.code) && !net(pinOf(f)).high());
            uart->setClearToSend(asserted);
        };
        // Two events can change the answer: the net's level, and the firmware giving the pin to
        // the UART or taking it away. Without the second, a line already low when the pin is
        // selected would go unnoticed.
        for (const PinFunction& f : cts) {
            subscriptions_.push_back(net(pinOf(f)).changed.subscribe([followCts](const Net::Change&) { followCts(); }));
            subscriptions_.push_back(gpio(f.port).functionsChanged.subscribe(followCts));
        }
        followCts();
    }
}

void Board::connectTimers() {
    std::array<std::vector<Timer*>, 2> chains;  // the 16/32-bit timers' and the wide timers', in order
    for (Timer* timer : chip.blocksOf<Timer>()) {
        chains[timer->wide()].push_back(timer);
        // For wide timer 1 the prefix is WT1CCP, and its half 0 looks for the signal WT1CCP0.
        const std::string prefix = (timer->wide() ? "WT" : "T") + std::to_string(timer->instance()) + "CCP";
        for (unsigned ccp = 0; ccp < Timer::kHalves; ++ccp) {
            const std::string signal = prefix + std::to_string(ccp);
            for (const PinFunction& f : pinFunctions()) {
                if (signal != f.name) continue;
                GpioPort& port = gpio(f.port);
                // The PWM output reaches the pin while GPIOPCTL selects it, as any alternate drive.
                const auto drive = [timer, ccp, &port, f] {
                    port.setAlternateDrive(f.pin, f.code, timer->ccpDrive(ccp));
                };
                drive();
                subscriptions_.push_back(timer->ccpDriveChanged.subscribe([drive, ccp](unsigned changed) {
                    // The signal is shared by both halves of the timer, so each subscriber picks
                    // out its own.
                    if (changed == ccp) drive();
                }));
                // The capture input follows the pin's level while the pin is given to the timer.
                subscriptions_.push_back(
                    port.levelChanged.subscribe([this, timer, ccp, f](const GpioPort::LevelChange& change) {
                        const std::uint8_t bit = static_cast<std::uint8_t>(GPIO_PIN(f.pin));
                        // The XOR keeps just the pins that changed. For pin 2 (bit 0x04), a change
                        // from 0x0C to 0x08 gives 0x04, so the timer is told of a low level; pin 3
                        // stayed high and causes no call.
                        if (((change.before ^ change.after) & bit) && muxedTo(pinOf(f), f.code))
                            timer->setCaptureInput(ccp, change.after & bit);
                    }));
            }
        }
    }
    // Each timer's time-out starts the next one's Timer A that waits for it.
    for (const std::vector<Timer*>& chain : chains)
        for (std::size_t n = 1; n < chain.size(); ++n)
            subscriptions_.push_back(chain[n - 1]->chainOut.subscribe([next = chain[n]] { next->chainIn(); }));
    // Timer 0's GPTMSYNC reaches every module: two bits each.
    if (!chains[0].empty()) {
        // The chains are captured by copy because the local arrays are gone when the register is
        // written; the timers they point to belong to the chip.
        subscriptions_.push_back(chains[0].front()->syncWritten.subscribe([chains](std::uint32_t value) {
            for (const std::vector<Timer*>& chain : chains)
                for (Timer* timer : chain) {
                    // Timer n's pair of bits starts 2n above its group's base: instance 2 is found
                    // 4 bits up. The shift binds tighter than the &, so the masks apply to the
                    // shifted value.
                    const unsigned shift =
                        (timer->wide() ? GPTMSYNC_SYNCWT_SHIFT : GPTMSYNC_SYNCT_SHIFT) + 2 * timer->instance();
                    timer->sync(value >> shift & GPTMSYNC_TA, value >> shift & GPTMSYNC_TB);
                }
        }));
    }
}

void Board::connectI2cMasters() {
    for (const Chip::Entry& e : chip.blocks()) {
        if (auto* master = dynamic_cast<I2cMaster*>(e.block.get())) {
            const auto scl = signalPin("I2C" + instanceOf(e) + "SCL");
            const auto sda = signalPin("I2C" + instanceOf(e) + "SDA");
            // A module lacking either pin in the table stays unconnected.
            if (!scl || !sda) continue;
            // The module reaches its bus while both pins carry it, the data line open drain. Its
            // master and slave drive the pins through their alternate function; only the others'
            // drives are another party's hold on a line.
            const auto drive = [this](PinFunction f) {
                return [this, f](Drive d) { gpio(f.port).setAlternateDrive(f.pin, f.code, d); };
            };
            const auto heldByOthers = [this](PinFunction f) {
                // Leaves out the chip's own party on the net. Otherwise the module would take a
                // line that it pulls low itself for one held by another device.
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

void Board::connectSsis() {
    for (const Chip::Entry& e : chip.blocks()) {
        if (auto* ssi = dynamic_cast<Ssi*>(e.block.get())) {
            const std::string prefix = "SSI" + instanceOf(e);
            connectSignal(ssi->clockPin, prefix + "CLK");
            connectSignal(ssi->framePin, prefix + "FSS");
            connectSignal(ssi->receivePin, prefix + "RX");
            connectSignal(ssi->transmitPin, prefix + "TX");
        }
    }
}

void Board::connectSignal(SignalPins& signal, const std::string& name) {
    std::vector<PinFunction> pins;
    for (const PinFunction& f : pinFunctions())
        if (name == f.name) pins.push_back(f);
    // A signal that no pin can carry is left unconnected.
    if (pins.empty()) return;
    // The drive reaches a pin only while GPIOPCTL selects the function there; the block sees the
    // level of a pin set to carry the signal.
    signal.connect(
        [this, pins](Drive drive) {
            for (const PinFunction& f : pins) gpio(f.port).setAlternateDrive(f.pin, f.code, drive);
        },
        [this, pins] {
            // With several selected pins one high level is enough; with none selected the signal
            // reads low.
            for (const PinFunction& f : pins)
                if (muxedTo(pinOf(f), f.code) && net(pinOf(f)).high()) return true;
            return false;
        });
    for (const PinFunction& f : pins) {
        const auto recheck = [&signal] { signal.inputMayHaveChanged(); };
        subscriptions_.push_back(net(pinOf(f)).changed.subscribe([recheck](const Net::Change&) { recheck(); }));
        subscriptions_.push_back(gpio(f.port).functionsChanged.subscribe(recheck));
    }
}

I2cBus& Board::i2cBus(Net& scl, Net& sda) {
    for (const auto& bus : i2cBuses_)
        if (bus->on(scl, sda)) return *bus;
    // Held by pointer, so the reference handed out stays valid when the vector grows.
    I2cBus& bus = *i2cBuses_.emplace_back(std::make_unique<I2cBus>());
    bus.connect(scl, sda);
    return bus;
}

SpiBus& Board::spiBus(Net& clock, Net& data) {
    for (const auto& bus : spiBuses_)
        if (bus->on(clock, data)) return *bus;
    SpiBus& bus = *spiBuses_.emplace_back(std::make_unique<SpiBus>());
    bus.connect(clock, data);
    return bus;
}

void Board::buildNets() {
    const Wiring& wiring = wiring_;
    // Each pin starts on a net of its own; a link merges its two pins' nets.
    std::array<unsigned, PinId::kCount> group{};
    // A group's label is the index of one of its own pins, and merging keeps that true.
    for (unsigned i = 0; i < PinId::kCount; ++i) group[i] = i;
    for (const Link& link : wiring.links) {
        // Relabels the whole group of b, so chains of links work in any order. After a link 3-7,
        // pin 7 has label 3; a link 7-9 then gives pin 9 label 3 too. A link within one group
        // changes nothing.
        const unsigned from = group[link.b.index()], to = group[link.a.index()];
        for (unsigned& g : group)
            if (g == from) g = to;
    }
    for (unsigned i = 0; i < PinId::kCount; ++i) {
        // The pin whose index is the group's label stands for the group, so each group gets
        // exactly one net.
        if (group[i] != i) continue;
        std::string name;
        for (unsigned j = 0; j < PinId::kCount; ++j)
            if (group[j] == i) name += (name.empty() ? "" : "/") + PinId::fromIndex(j).name();
        nets_.push_back(std::make_unique<Net>(clock, name));
        Net& net = *nets_.back();
        subscriptions_.push_back(net.changed.subscribe([this, &net](const Net::Change& change) {
            if (!change.contended) return;
            // The listeners receive a reference into contentions_, which a later contention may
            // move as the vector grows; whoever needs the record longer should copy it.
            const Contention& c = contentions_.emplace_back(Contention{change.at, net.name(), net.drivers()});
            contentionStarted.emit(c);
        }));
        for (unsigned j = 0; j < PinId::kCount; ++j)
            if (group[j] == i) pinNets_[j] = &net;
    }
    for (const Part& part : wiring.parts)
        for (const Wire& wire : part.wires) {
            // The resistors go on before connectPort attaches the chip's pins and reads their
            // first levels.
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
        // Hands over the starting level, as the subscription reports changes.
        port.setInput(n, pinNet.high());
    }
    subscriptions_.push_back(
        port.drivesChanged.subscribe([this, &port](std::uint8_t pins) { applyDrives(port, pins); }));
    // Applies all pins once, which brings in the drives set before the nets existed, such as the
    // idle UART lines.
    applyDrives(port, GPIO_ALL_PINS);
}

void Board::applyDrives(const GpioPort& port, std::uint8_t pins) {
    // A write that changes several pins changes them at once for whoever watches the nets.
    std::array<Net*, GpioPort::kPins> changed{};
    // Stages every pin before any net settles. If pins 0 and 1 share a net and swap their levels,
    // settling after pin 0 alone would show a state that the write never produced.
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
    // Notifies after all nets have settled, so a listener on a clock line that reads the data line
    // sees the level from the same write.
    for (Net* net : changed)
        if (net) net->notify();
}

void Board::addDevices() {
    const Wiring& wiring = wiring_;
    for (const Part& part : wiring.parts)
        for (const Wire& wire : part.wires) {
            Net& wireNet = net(wire.pin);
            const Net::Party party = wireNet.attach(part.name + " " + wire.terminal);
            // Function 0 stands for a wire that depends on no alternate function, so it always
            // counts as routed.
            std::function<bool()> routed = [] { return true; };
            if (wire.function != 0)
                routed = [this, pin = wire.pin, function = wire.function] { return muxedTo(pin, function); };
            // The key is part and terminal name. For a repeated key emplace keeps the first
            // terminal.
            terminals_.emplace(std::pair{part.name, wire.terminal},
                               std::make_unique<Terminal>(wire.pin, wire.function, wireNet, party, std::move(routed)));
        }
    // A second pass, because a device's model may ask its site for terminals, and terminal()
    // throws for one not yet made.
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
    // All three must hold: alternate function on, digital enable on, and the pin's GPIOPCTL field
    // equal to the code. A matching code alone does not connect the pin.
    return (port.afsel() & bit) && (port.den() & bit) && GPIOPCTL_FUNCTION(port.pctl(), pin.pin) == function;
}

const GpioPort& Board::gpio(char letter) const {
    // The unsigned conversion lets one comparison catch both ends: '@' gives -1, which wraps to a
    // huge number and throws like a letter that is too high.
    const unsigned port = static_cast<unsigned>(letter - 'A');
    if (port >= kGpioPorts) throw std::out_of_range(std::string("no GPIO port ") + letter);
    return *gpio_[port];
}

// Shares the range check with the const version. Casting const away is allowed since this overload
// is called on a non-const board and the table holds non-const pointers.
GpioPort& Board::gpio(char letter) { return const_cast<GpioPort&>(std::as_const(*this).gpio(letter)); }

}  // namespace sim
