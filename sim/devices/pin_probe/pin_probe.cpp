/*
 * Drives and watches the chip's pins through their nets. The constructor joins each pin's net as a
 * party of its own, and both scenario steps and the interactive key end in drive(), which changes
 * only that party's share of the net. Reading goes to the net itself, so a level reported in the
 * state or awaited by a step may come from another driver. An expectation subscribes to its net
 * when its check is created, and so catches a level that comes and goes between two looks.
 */
#include "sim/devices/pin_probe/pin_probe.h"

#include <memory>
#include <sstream>
#include <stdexcept>

#include "sim/input/user_text.h"

namespace sim {

namespace {

PinId pinNamed(const std::string& word) {
    if (const auto pin = PinId::parse(word)) return *pin;
    throw std::invalid_argument("unknown pin '" + shown(word) + "' (PA0 to PF7)");
}

Drive driveNamed(const std::string& word) {
    if (word == "low") return Drive::Low;
    if (word == "high") return Drive::High;
    throw std::invalid_argument("cannot set a pin '" + shown(word) + "' (low or high)");
}

Level levelNamed(const std::string& word) {
    // Compares with levelName(), the same names writeState() prints, so a level copied from the
    // state is accepted here.
    for (const Level level : {Level::Low, Level::High, Level::Floating})
        if (word == levelName(level)) return level;
    throw std::invalid_argument("unknown pin level '" + shown(word) + "' (high, low or z)");
}

}  // namespace

PinProbe::PinProbe(std::string name, const NetOf& netOf, FunctionOf functionOf)
    : Device(std::move(name)), functionOf_(std::move(functionOf)) {
    for (unsigned i = 0; i < PinId::kCount; ++i) {
        const PinId pin = PinId::fromIndex(i);
        // nets_ and parties_ share the pin's index; drive() relies on the two entries belonging
        // together.
        nets_[i] = &netOf(pin);
        parties_[i] = nets_[i]->attach(pin.name() + " " + this->name());
    }
}

void PinProbe::drive(PinId pin, Drive drive) { nets_[pin.index()]->set(parties_[pin.index()], drive); }

void PinProbe::writeState(json::Object& state) const {
    json::Object pins;
    for (unsigned i = 0; i < PinId::kCount; ++i) {
        const PinId pin = PinId::fromIndex(i);
        json::Object entry;
        entry.add("level", levelName(nets_[i]->level())).add("function", functionOf_(pin));
        pins.raw(pin.name(), entry.str());
    }
    state.raw("pins", pins.str());
}

std::optional<DeviceAction> PinProbe::parseAction(std::string_view verb, StepWords& words) {
    if (verb == "set") {
        const PinId pin = pinNamed(words.word("a pin such as PB0"));
        const Drive drive = driveNamed(words.word("a level (low or high)"));
        // `this->` is needed because the local `drive` hides the method of that name.
        return DeviceAction{[this, pin, drive] { this->drive(pin, drive); }};
    }
    if (verb == "float") {
        const PinId pin = pinNamed(words.word("a pin such as PB0"));
        return DeviceAction{[this, pin] { drive(pin, Drive::None); }};
    }
    return std::nullopt;
}

std::optional<DeviceExpectation> PinProbe::parseExpectation(std::string_view what, StepWords& words) {
    if (what != "pin") return std::nullopt;
    const PinId pin = pinNamed(words.word("a pin such as PB0"));
    const std::string name = words.word("a level (high, low or z)");
    const Level wanted = levelNamed(name);
    Net& net = *nets_[pin.index()];
    return DeviceExpectation{
        pin.name() + " " + name,
        [this, &net, wanted] {
            // A level held only between two checks counts too, and ends a wait at once.
            auto seen = std::make_shared<bool>(net.level() == wanted);
            // The returned check shares ownership of the subscription, which therefore lives as
            // long as the check does. `seen` starts from the present level, since a subscription
            // tells only of changes.
            auto watching =
                std::make_shared<Subscription>(net.changed.subscribe([this, seen, wanted](const Net::Change& c) {
                    // Once seen, the level stays seen: later changes are ignored and the wake-up
                    // is sent only once.
                    if (*seen || c.level != wanted) return;
                    *seen = true;
                    shownChanged.emit();
                }));
            return [seen, watching] { return *seen; };
        },
        [&net] { return std::string(", it is ") + levelName(net.level()); },
    };
}

std::vector<DeviceKey> PinProbe::keys() {
    return {{'g', "g PIN", DeviceKey::Takes::Line, [this](const std::string& line) {
                 std::istringstream in(line);
                 std::string pinWord, what;
                 in >> pinWord >> what;
                 const auto pin = PinId::parse(pinWord);
                 // The whole command is checked before anything is driven, so a mistyped line
                 // leaves the pin as it was.
                 if (!pin || (what != "low" && what != "high" && what != "float"))
                     return std::string("pin command: PIN low|high|float, e.g. PB0 low");
                 drive(*pin, what == "low" ? Drive::Low : what == "high" ? Drive::High : Drive::None);
                 return pin->name() + (what == "float" ? " let go" : " driven " + what);
             }}};
}

}  // namespace sim
