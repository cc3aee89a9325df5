#pragma once
// The evaluation board as the firmware sees it: the chip's peripheral models on one bus and the
// devices wired to their pins. Built once and never copied: the models keep references to each other.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/bus/bus.h"
#include "sim/devices/push_switch/push_switch.h"
#include "sim/devices/rgb_led/rgb_led.h"
#include "sim/peripherals/gpio/gpio_port.h"
#include "sim/peripherals/register_block.h"
#include "sim/peripherals/scs/scs.h"
#include "sim/peripherals/sysctl/sysctl.h"
#include "sim/peripherals/uart/uart.h"
#include "sim/peripherals/unmodelled/unmodelled_block.h"
#include "sim/time/clock.h"

namespace sim {

class Board {
public:
    static constexpr unsigned kGpioPorts = SysCtl::kGpioPorts;
    static constexpr std::uint32_t kBlockSize = 0x1000;  // every peripheral owns a 4 KB page

    Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Members in construction order: each model only refers to those above it.
    Clock clock;
    Bus bus;
    SysCtl sysctl{clock};

private:
    std::array<GpioPort, kGpioPorts> gpio_;

public:
    RgbLed led;
    PushSwitch sw1;                 // PF4
    PushSwitch sw2;                 // PF0
    Uart uart0{clock};              // the serial console line
    SystemControlSpace scs{clock};  // SysTick, SCB, CPACR of the core

    GpioPort& gpio(char letter);  // 'A'..'F'
    const GpioPort& gpio(char letter) const;
    std::array<GpioPort*, kGpioPorts> gpioPorts();

private:
    // Maps a block on the bus and has the bus report the accesses to offsets the block does not
    // implement, as if nothing served them.
    void mapBlock(std::uint32_t base, std::uint32_t size, RegisterBlock& block, std::string name,
                  std::function<bool()> clocked = {});
    // Puts a stand-in on every block of the chip's address map that no model serves.
    void mapUnmodelledBlocks();

    std::vector<Subscription> unknownAccessReports_;
    std::vector<std::unique_ptr<UnmodelledBlock>> unmodelled_;
};

}  // namespace sim
