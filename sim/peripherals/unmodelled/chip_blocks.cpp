/*
 * Holds a fixed table that ties each block's base address to the clock gate it sits behind, and
 * hands it out as a read-only view. An entry says nothing about whether the simulator models the
 * block: UART0 is listed although Uart implements it.
 */
#include "sim/peripherals/unmodelled/chip_blocks.h"

namespace sim {

namespace {

using Kind = SysCtl::Kind;

// Rows are in ascending order of base address, but instance numbers don't follow from the address:
// GPIO Port E is instance 4 at 0x40024000, after the I2C blocks, and Wide Timer 2 is far from Wide
// Timer 1. Kind and instance don't identify a row either, as GPIO Port A appears at 0x40004000 and
// 0x40058000 with the same pair; the base does. Where the kind is nullopt, the instance is just
// its default 0 and has no meaning.
constexpr ChipBlock kChipBlocks[] = {
    {"Watchdog 0", 0x40000000, Kind::Watchdog, 0},
    {"Watchdog 1", 0x40001000, Kind::Watchdog, 1},
    {"GPIO Port A", 0x40004000, Kind::Gpio, 0},
    {"GPIO Port B", 0x40005000, Kind::Gpio, 1},
    {"GPIO Port C", 0x40006000, Kind::Gpio, 2},
    {"GPIO Port D", 0x40007000, Kind::Gpio, 3},
    {"SSI0", 0x40008000, Kind::Ssi, 0},
    {"SSI1", 0x40009000, Kind::Ssi, 1},
    {"SSI2", 0x4000A000, Kind::Ssi, 2},
    {"SSI3", 0x4000B000, Kind::Ssi, 3},
    {"UART0", 0x4000C000, Kind::Uart, 0},
    {"UART1", 0x4000D000, Kind::Uart, 1},
    {"UART2", 0x4000E000, Kind::Uart, 2},
    {"UART3", 0x4000F000, Kind::Uart, 3},
    {"UART4", 0x40010000, Kind::Uart, 4},
    {"UART5", 0x40011000, Kind::Uart, 5},
    {"UART6", 0x40012000, Kind::Uart, 6},
    {"UART7", 0x40013000, Kind::Uart, 7},
    {"I2C0", 0x40020000, Kind::I2c, 0},
    {"I2C1", 0x40021000, Kind::I2c, 1},
    {"I2C2", 0x40022000, Kind::I2c, 2},
    {"I2C3", 0x40023000, Kind::I2c, 3},
    {"GPIO Port E", 0x40024000, Kind::Gpio, 4},
    {"GPIO Port F", 0x40025000, Kind::Gpio, 5},
    {"PWM0", 0x40028000, Kind::Pwm, 0},
    {"PWM1", 0x40029000, Kind::Pwm, 1},
    {"QEI0", 0x4002C000, Kind::Qei, 0},
    {"QEI1", 0x4002D000, Kind::Qei, 1},
    {"Timer 0", 0x40030000, Kind::Timer, 0},
    {"Timer 1", 0x40031000, Kind::Timer, 1},
    {"Timer 2", 0x40032000, Kind::Timer, 2},
    {"Timer 3", 0x40033000, Kind::Timer, 3},
    {"Timer 4", 0x40034000, Kind::Timer, 4},
    {"Timer 5", 0x40035000, Kind::Timer, 5},
    {"Wide Timer 0", 0x40036000, Kind::WideTimer, 0},
    {"Wide Timer 1", 0x40037000, Kind::WideTimer, 1},
    {"ADC0", 0x40038000, Kind::Adc, 0},
    {"ADC1", 0x40039000, Kind::Adc, 1},
    {"Analog Comparators", 0x4003C000, Kind::Comparator, 0},
    {"CAN0", 0x40040000, Kind::Can, 0},
    {"CAN1", 0x40041000, Kind::Can, 1},
    {"Wide Timer 2", 0x4004C000, Kind::WideTimer, 2},
    {"Wide Timer 3", 0x4004D000, Kind::WideTimer, 3},
    {"Wide Timer 4", 0x4004E000, Kind::WideTimer, 4},
    {"Wide Timer 5", 0x4004F000, Kind::WideTimer, 5},
    {"USB", 0x40050000, Kind::Usb, 0},
    // The high-performance bus apertures of the GPIO ports, behind the same clocks.
    {"GPIO Port A (AHB)", 0x40058000, Kind::Gpio, 0},
    {"GPIO Port B (AHB)", 0x40059000, Kind::Gpio, 1},
    {"GPIO Port C (AHB)", 0x4005A000, Kind::Gpio, 2},
    {"GPIO Port D (AHB)", 0x4005B000, Kind::Gpio, 3},
    {"GPIO Port E (AHB)", 0x4005C000, Kind::Gpio, 4},
    {"GPIO Port F (AHB)", 0x4005D000, Kind::Gpio, 5},
    {"EEPROM", 0x400AF000, Kind::Eeprom, 0},
    {"System Exception", 0x400F9000, std::nullopt},
    {"Hibernation", 0x400FC000, Kind::Hibernation, 0},
    {"Flash Control", 0x400FD000, std::nullopt},
    {"System Control", 0x400FE000, std::nullopt},
    {"uDMA", 0x400FF000, Kind::Dma, 0},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run and callers may keep it.
std::span<const ChipBlock> chipBlocks() { return kChipBlocks; }

}  // namespace sim
