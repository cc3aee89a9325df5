#pragma once
// The evaluation board: the chip, built from its table, one net for each chip pin (pins joined by
// a link share one), the I2C buses on those nets, and the devices its wiring puts on them.
// Built once and never copied: the models keep references to each other.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/board/contention.h"
#include "sim/board/plain_memory.h"
#include "sim/board/wiring.h"
#include "sim/bus/bus.h"
#include "sim/chip/chip.h"
#include "sim/devices/device.h"
#include "sim/peripherals/adc/adc.h"
#include "sim/peripherals/gpio/gpio_port.h"
#include "sim/peripherals/i2c/i2c_master.h"
#include "sim/peripherals/pwm/pwm.h"
#include "sim/peripherals/scs/scs.h"
#include "sim/peripherals/signal_pins.h"
#include "sim/peripherals/sysctl/sysctl.h"
#include "sim/peripherals/uart/uart.h"
#include "sim/time/clock.h"
#include "sim/wires/i2c_bus.h"
#include "sim/wires/net.h"
#include "sim/wires/pin.h"
#include "sim/wires/spi_bus.h"

namespace sim {

class Board {
public:
    static constexpr unsigned kGpioPorts = SysCtl::kGpioPorts;

    explicit Board(const WiringOptions& options = {});  // the board as it ships, or without its links
    explicit Board(Wiring wiring);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    ~Board();

    Clock clock;
    Bus bus;

private:
    // Before the chip, whose I2C modules' slaves leave their buses as they go.
    std::vector<std::unique_ptr<I2cBus>> i2cBuses_;

public:
    Chip chip{clock, bus};
    // Flash and SRAM for the flash controller and the µDMA while no core attaches its own.
    PlainMemory plainMemory{bus};
    // The blocks that the front ends and the tests reach by name.
    SysCtl& sysctl = chip.block<SysCtl>("System Control");
    Uart& uart0 = chip.block<Uart>("UART0");  // the serial console line
    I2cMaster& i2c3 = chip.block<I2cMaster>("I2C3");
    SystemControlSpace& scs = chip.block<SystemControlSpace>("System Control Space");  // SysTick, SCB, CPACR

    GpioPort& gpio(char letter);  // 'A'..'F'
    const GpioPort& gpio(char letter) const;
    std::array<GpioPort*, kGpioPorts> gpioPorts() const { return gpio_; }

    // Every block of the chip back to its reset state, as a system reset for that cause does it.
    // Devices and nets keep their state: a held switch stays held.
    void resetChip(ResetCause cause) { chip.reset(cause); }
    // The memory the flash controller and the µDMA reach from now on: a core's flash and SRAM.
    void attachMemory(MemoryPort& memory) { chip.storage.memory = &memory; }

    // The net a chip pin is on.
    Net& net(PinId pin) { return *pinNets_[pin.index()]; }
    const Net& net(PinId pin) const { return *pinNets_[pin.index()]; }
    // The pin is digitally enabled and given to alternate function `function` (a GPIOPCTL code).
    bool muxedTo(PinId pin, std::uint32_t function) const;
    // The I2C bus on these two nets, made on first use.
    I2cBus& i2cBus(Net& scl, Net& sda);
    // The SPI bus on these clock and data nets, made on first use.
    SpiBus& spiBus(Net& clock, Net& data);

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
    // What the board was built from: its parts with their types, settings and pins, its links.
    const Wiring& wiring() const { return wiring_; }

    // Every contention since construction, in order, and each as it starts.
    const std::vector<Contention>& contentions() const { return contentions_; }
    Signal<const Contention&> contentionStarted;

private:
    class Site;

    void buildNets();
    void connectPort(GpioPort& port);
    void applyDrives(const GpioPort& port, std::uint8_t pins);
    // Each UART's transmitter idles high on the pin the chip gives it.
    void driveIdleLines();
    // UART1's flow-control lines: U1RTS driven onto its pins, U1CTS read from them.
    void connectModemLines();
    // Each I2C module on the bus of the pins the chip gives it.
    void connectI2cMasters();
    // Each timer's CCP pins (its PWM outputs and capture inputs), the daisy chain of the timers
    // (the 16/32-bit ones, and apart the wide ones) and Timer 0's synchronisation of them all.
    void connectTimers();
    // Each SSI's clock, frame, receive and transmit signals on the pins that can carry them.
    void connectSsis();
    // A block's signal on every pin with a function of that name ("SSI1CLK": PD0 and PF2).
    void connectSignal(SignalPins& signal, const std::string& name);
    // Each PWM output on the pins that can carry it; each analog input's pin to the ADCs.
    void connectPwmOutputs();
    void connectAnalogInputs();
    void addDevices();

    const Wiring wiring_;  // before the devices: their sites refer to its parts
    std::array<GpioPort*, kGpioPorts> gpio_{};
    std::vector<Subscription> subscriptions_;
    std::vector<std::unique_ptr<Net>> nets_;
    std::array<Net*, PinId::kCount> pinNets_{};
    std::array<Net::Party, PinId::kCount> chipParties_{};
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Terminal>, std::less<>> terminals_;
    std::vector<std::unique_ptr<SpiBus>> spiBuses_;
    std::vector<std::unique_ptr<Site>> sites_;  // each device's, for as long as the device
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<Contention> contentions_;
};

}  // namespace sim
