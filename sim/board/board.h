#pragma once
// The evaluation board: the chip's peripheral models on one bus, one net for each chip pin (pins
// joined by a link share one), and the devices the wiring table puts on those nets. Built once
// and never copied: the models keep references to each other.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/board/i2c_bus.h"
#include "sim/board/net.h"
#include "sim/board/pin.h"
#include "sim/board/wiring.h"
#include "sim/bus/bus.h"
#include "sim/devices/device.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/devices/serial_console/serial_console.h"
#include "sim/peripherals/dwt/dwt.h"
#include "sim/peripherals/gpio/gpio_port.h"
#include "sim/peripherals/i2c/i2c_master.h"
#include "sim/peripherals/register_block.h"
#include "sim/peripherals/scs/scs.h"
#include "sim/peripherals/sysctl/sysctl.h"
#include "sim/peripherals/uart/uart.h"
#include "sim/peripherals/unmodelled/unmodelled_block.h"
#include "sim/time/clock.h"

namespace sim {

// Two or more parties drove one net to opposite levels.
struct Contention {
    Cycles at;
    std::string net;      // "PF4", or "PB6/PD0" for linked pins
    std::string drivers;  // who drove what, e.g. "PF4 high, SW1 low"
};

class Board {
public:
    static constexpr unsigned kGpioPorts = SysCtl::kGpioPorts;
    static constexpr std::uint32_t kBlockSize = 0x1000;  // every peripheral owns a 4 KB page

    explicit Board(const WiringOptions& options = {});  // the board as it ships, or without its links
    explicit Board(const Wiring& wiring);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Members in construction order: each model only refers to those above it.
    Clock clock;
    Bus bus;
    ClockSignal systemClock{kSystemClockHz};  // the system clock's rate, as System Control sets it
    SysCtl sysctl{clock, systemClock};

private:
    std::array<GpioPort, kGpioPorts> gpio_;

public:
    Uart uart0{clock};  // the serial console line
    I2cBus i2c3Bus;     // SCL and SDA of I2C3 (PD0, PD1) and the targets on them
    I2cMaster i2c3{clock};
    SystemControlSpace scs{clock};  // SysTick, SCB, CPACR of the core
    Dwt dwt{clock, scs};            // the core's cycle counter and comparators

    GpioPort& gpio(char letter);  // 'A'..'F'
    const GpioPort& gpio(char letter) const;
    std::array<GpioPort*, kGpioPorts> gpioPorts();

    // The chip's peripheral models back to their reset values, as a system reset does it, the
    // DWT's included (the system control space is the core's to reset). Devices and nets keep their state: a held
    // switch stays held.
    void resetChip();

    // The net a chip pin is on.
    Net& net(PinId pin) { return *pinNets_[pin.index()]; }
    const Net& net(PinId pin) const { return *pinNets_[pin.index()]; }
    // The pin is digitally enabled and given to alternate function `function` (a GPIOPCTL code).
    bool muxedTo(PinId pin, std::uint32_t function) const;
    // I2C3 reaches its bus: PD0 muxed to its clock and PD1 to its data line, open drain.
    bool i2c3Routed() const;

    // The devices the wiring table names, in its order, and one by name and type; a name the
    // board does not have, or a device of another type, throws std::out_of_range.
    const std::vector<std::unique_ptr<Device>>& devices() const { return devices_; }
    template <typename T>
    T& device(std::string_view name) const {
        for (const auto& d : devices_)
            if (d->name() == name)
                if (auto* typed = dynamic_cast<T*>(d.get())) return *typed;
        throw std::out_of_range("the board has no such device: " + std::string(name));
    }
    // A terminal of a part in the wiring table.
    Terminal& terminal(std::string_view part, std::string_view name) const;

    // Every contention since construction, in order, and each as it starts.
    const std::vector<Contention>& contentions() const { return contentions_; }
    Signal<const Contention&> contentionStarted;

private:
    // Maps a block on the bus and has the bus report the accesses to offsets the block does not
    // implement, as if nothing served them.
    void mapBlock(std::uint32_t base, std::uint32_t size, RegisterBlock& block, std::string name,
                  std::function<bool()> clocked = {});
    // Puts a stand-in on every block of the chip's address map that no model serves.
    void mapUnmodelledBlocks();
    void buildNets(const Wiring& wiring);
    void connectPort(GpioPort& port);
    void applyDrives(const GpioPort& port, std::uint8_t pins);
    void addDevices(const Wiring& wiring);

    std::vector<Subscription> subscriptions_;
    std::vector<std::unique_ptr<UnmodelledBlock>> unmodelled_;
    std::vector<std::unique_ptr<Net>> nets_;
    std::array<Net*, PinId::kCount> pinNets_{};
    std::array<Net::Party, PinId::kCount> chipParties_{};
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Terminal>, std::less<>> terminals_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<Contention> contentions_;
};

}  // namespace sim
