#pragma once
// A part as a board's wiring lists it (its name, the model that simulates it, the chip pin each
// of its terminals is joined to, its settings), and the site where the board puts the part's
// device: all that a device reaches of the board, found through its own wires.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/devices/device.h"
#include "sim/peripherals/block.h"
#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"
#include "sim/wires/pin.h"
#include "sim/wires/spi_bus.h"

namespace sim {

class PartSite;

// Builds the device that simulates a part: each device's `build`.
using PartModel = std::unique_ptr<Device> (*)(const PartSite& site);

struct Wire {
    std::string terminal;  // the device's own name for the connection
    PinId pin;
    // The chip function (GPIOPCTL code) the terminal needs on its pin to reach the block behind
    // it, e.g. UART0's receiver for the console's transmit line; 0 for a plain GPIO connection.
    std::uint32_t function = 0;
    bool pulledUp = false;    // a pull-up resistor on the board holds the line high
    bool pulledDown = false;  // ... or a pull-down resistor low
};

// What a part's model takes from its line besides its wires: the settings many parts have, and
// the others of its type by name (a choice or a text as its text, a number as a double, a flag as
// a bool).
struct PartSettings {
    using Value = std::variant<std::string, double, bool>;

    std::uint8_t address = 0;  // its 7-bit address on the bus it is on
    char key = 0;              // the interactive key (after Ctrl-A) that works it; 0: none
    // The file a part keeps what it holds in ("": none): a memory's contents between runs, what a
    // terminal receives.
    std::string file = {};
    std::map<std::string, Value, std::less<>> values = {};

    // The setting of that name; std::out_of_range when the part has none of that kind, which
    // the board file's check rules out for the settings its type declares (an optional one may
    // be missing: has() tells).
    const std::string& choice(std::string_view name) const { return std::get<std::string>(value(name)); }
    double number(std::string_view name) const { return std::get<double>(value(name)); }
    bool flag(std::string_view name) const { return std::get<bool>(value(name)); }
    bool has(std::string_view name) const { return values.find(name) != values.end(); }
    // Whether the setting is that choice; false too when the part has no such setting.
    bool is(std::string_view name, std::string_view choice) const {
        const auto found = values.find(name);
        return found != values.end() && std::get_if<std::string>(&found->second) &&
               std::get<std::string>(found->second) == choice;
    }

private:
    const Value& value(std::string_view name) const {
        const auto found = values.find(name);
        if (found == values.end()) throw std::out_of_range("the part has no setting " + std::string(name));
        return found->second;
    }
};

struct Part {
    std::string name;  // the device, as the board names it ("SW1", "console", ...)
    PartModel model;
    std::vector<Wire> wires = {};  // none for test equipment that reaches every pin
    PartSettings settings = {};
    std::string type = {};  // its type in the board file ("push-button"); the front ends draw it by that
    bool onBoard = false;   // one of the evaluation board's own parts, not one added to its headers
};

class PartSite {
public:
    explicit PartSite(const Part& part) : part_(part) {}
    virtual ~PartSite() = default;
    PartSite(const PartSite&) = delete;
    PartSite& operator=(const PartSite&) = delete;

    const Part& part() const { return part_; }
    std::string name() const { return part_.name; }
    const PartSettings& settings() const { return part_.settings; }

    virtual Clock& clock() const = 0;
    // The part's terminal of that name; std::out_of_range if its line has none.
    virtual Terminal& terminal(std::string_view name) const = 0;
    // Its terminals named prefix0, prefix1, ...
    template <std::size_t N>
    std::array<Terminal*, N> numbered(std::string_view prefix) const {
        std::array<Terminal*, N> terminals{};
        for (std::size_t n = 0; n < N; ++n) terminals[n] = &terminal(std::string(prefix) + std::to_string(n));
        return terminals;
    }
    // The I2C bus on the two nets these terminals are on, whichever block drives it.
    virtual I2cBus& i2cBus(const Terminal& scl, const Terminal& sda) const = 0;
    // The SPI bus on the nets of these clock and data (MOSI) terminals, whoever drives them.
    virtual SpiBus& spiBus(const Terminal& clock, const Terminal& data) const = 0;
    // The chip block that the function of the terminal's wire reaches on its pin, e.g. UART0 for
    // U0RX on PA0; std::out_of_range if it reaches none, or a block of another type.
    template <typename T>
    T& blockBehind(const Terminal& terminal) const {
        if (auto* typed = dynamic_cast<T*>(&blockAt(terminal))) return *typed;
        throw std::out_of_range(name() + ": the block behind " + terminal.pin().name() +
                                " is not of the kind it needs");
    }
    // For test equipment that reaches every pin: its net, and what the chip has set it to.
    virtual Net& net(PinId pin) const = 0;
    virtual std::string pinFunction(PinId pin) const = 0;

protected:
    virtual Block& blockAt(const Terminal& terminal) const = 0;

private:
    const Part& part_;
};

}  // namespace sim
