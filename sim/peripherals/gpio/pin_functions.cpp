/*
 * Holds two constant tables that tie the chip's pins to signals, one for digital alternate
 * functions and one for analog inputs, and answers questions from them. Callers either walk a
 * whole table through a read-only span or ask for the name of one port, pin and code. That lookup
 * scans the digital table and makes up a name from the code when no row fits. Nothing here changes
 * at run time, so there is no state to set up and no order of calls to respect.
 */
#include "sim/peripherals/gpio/pin_functions.h"

#include <array>

#include "board/regs/gpio.h"
#include "board/regs/timer.h"

namespace sim {

namespace {

// One row per pairing of a pin with a function, so neither a pin nor a signal name is a key by
// itself. PD0 has six rows, from I2C3SCL to WT2CCP0, and T0CCP0 can be reached on both PB6 and
// PF0. Port, pin and code together must stay unique, because the name lookup stops at the first
// row that matches all three. Rows are grouped by kind of peripheral and not sorted by pin, so a
// search cannot stop early or bisect. The array's length is deduced from the rows, so a new one
// needs no count changed, but it must spell out PinFunction like the rest.
constexpr std::array kFunctions{
    PinFunction{'A', 0, GPIOPCTL_PA0_U0RX, "U0RX", "UART0"},
    PinFunction{'A', 1, GPIOPCTL_PA1_U0TX, "U0TX", "UART0"},
    PinFunction{'A', 2, GPIOPCTL_PA2_SSI0CLK, "SSI0CLK", "SSI0"},
    PinFunction{'A', 3, GPIOPCTL_PA3_SSI0FSS, "SSI0FSS", "SSI0"},
    PinFunction{'A', 4, GPIOPCTL_PA4_SSI0RX, "SSI0RX", "SSI0"},
    PinFunction{'A', 5, GPIOPCTL_PA5_SSI0TX, "SSI0TX", "SSI0"},
    PinFunction{'B', 2, GPIOPCTL_PB2_I2C0SCL, "I2C0SCL", "I2C0"},
    PinFunction{'B', 3, GPIOPCTL_PB3_I2C0SDA, "I2C0SDA", "I2C0"},
    PinFunction{'C', 0, GPIOPCTL_PC0_TCK, "TCK", "JTAG"},
    PinFunction{'C', 1, GPIOPCTL_PC1_TMS, "TMS", "JTAG"},
    PinFunction{'C', 2, GPIOPCTL_PC2_TDI, "TDI", "JTAG"},
    PinFunction{'C', 3, GPIOPCTL_PC3_TDO, "TDO", "JTAG"},
    PinFunction{'D', 0, GPIOPCTL_PD0_I2C3SCL, "I2C3SCL", "I2C3"},
    PinFunction{'D', 1, GPIOPCTL_PD1_I2C3SDA, "I2C3SDA", "I2C3"},
    // The serial modules beyond the console's UART0 and the sensor's I2C3.
    PinFunction{'A', 6, GPIOPCTL_PA6_I2C1SCL, "I2C1SCL", "I2C1"},
    PinFunction{'A', 7, GPIOPCTL_PA7_I2C1SDA, "I2C1SDA", "I2C1"},
    PinFunction{'B', 0, GPIOPCTL_PB0_U1RX, "U1RX", "UART1"},
    PinFunction{'B', 1, GPIOPCTL_PB1_U1TX, "U1TX", "UART1"},
    PinFunction{'C', 4, GPIOPCTL_PC4_U4RX, "U4RX", "UART4"},
    PinFunction{'C', 4, GPIOPCTL_PC4_U1RX, "U1RX", "UART1"},
    PinFunction{'C', 4, GPIOPCTL_PC4_U1RTS, "U1RTS", "UART1"},
    PinFunction{'C', 5, GPIOPCTL_PC5_U4TX, "U4TX", "UART4"},
    PinFunction{'C', 5, GPIOPCTL_PC5_U1TX, "U1TX", "UART1"},
    PinFunction{'C', 5, GPIOPCTL_PC5_U1CTS, "U1CTS", "UART1"},
    PinFunction{'C', 6, GPIOPCTL_PC6_U3RX, "U3RX", "UART3"},
    PinFunction{'C', 7, GPIOPCTL_PC7_U3TX, "U3TX", "UART3"},
    PinFunction{'D', 4, GPIOPCTL_PD4_U6RX, "U6RX", "UART6"},
    PinFunction{'D', 5, GPIOPCTL_PD5_U6TX, "U6TX", "UART6"},
    PinFunction{'D', 6, GPIOPCTL_PD6_U2RX, "U2RX", "UART2"},
    PinFunction{'D', 7, GPIOPCTL_PD7_U2TX, "U2TX", "UART2"},
    PinFunction{'E', 0, GPIOPCTL_PE0_U7RX, "U7RX", "UART7"},
    PinFunction{'E', 1, GPIOPCTL_PE1_U7TX, "U7TX", "UART7"},
    PinFunction{'E', 4, GPIOPCTL_PE4_U5RX, "U5RX", "UART5"},
    PinFunction{'E', 4, GPIOPCTL_PE4_I2C2SCL, "I2C2SCL", "I2C2"},
    PinFunction{'E', 5, GPIOPCTL_PE5_U5TX, "U5TX", "UART5"},
    PinFunction{'E', 5, GPIOPCTL_PE5_I2C2SDA, "I2C2SDA", "I2C2"},
    PinFunction{'F', 0, GPIOPCTL_PF0_U1RTS, "U1RTS", "UART1"},
    PinFunction{'F', 1, GPIOPCTL_PF1_U1CTS, "U1CTS", "UART1"},
    // SSI1-SSI3; SSI1 has two sets of pins.
    PinFunction{'B', 4, GPIOPCTL_PB4_SSI2CLK, "SSI2CLK", "SSI2"},
    PinFunction{'B', 5, GPIOPCTL_PB5_SSI2FSS, "SSI2FSS", "SSI2"},
    PinFunction{'B', 6, GPIOPCTL_PB6_SSI2RX, "SSI2RX", "SSI2"},
    PinFunction{'B', 7, GPIOPCTL_PB7_SSI2TX, "SSI2TX", "SSI2"},
    PinFunction{'D', 0, GPIOPCTL_PD0_SSI3CLK, "SSI3CLK", "SSI3"},
    PinFunction{'D', 1, GPIOPCTL_PD1_SSI3FSS, "SSI3FSS", "SSI3"},
    PinFunction{'D', 2, GPIOPCTL_PD2_SSI3RX, "SSI3RX", "SSI3"},
    PinFunction{'D', 3, GPIOPCTL_PD3_SSI3TX, "SSI3TX", "SSI3"},
    PinFunction{'D', 0, GPIOPCTL_PD0_SSI1CLK, "SSI1CLK", "SSI1"},
    PinFunction{'D', 1, GPIOPCTL_PD1_SSI1FSS, "SSI1FSS", "SSI1"},
    PinFunction{'D', 2, GPIOPCTL_PD2_SSI1RX, "SSI1RX", "SSI1"},
    PinFunction{'D', 3, GPIOPCTL_PD3_SSI1TX, "SSI1TX", "SSI1"},
    PinFunction{'F', 0, GPIOPCTL_PF0_SSI1RX, "SSI1RX", "SSI1"},
    PinFunction{'F', 1, GPIOPCTL_PF1_SSI1TX, "SSI1TX", "SSI1"},
    PinFunction{'F', 2, GPIOPCTL_PF2_SSI1CLK, "SSI1CLK", "SSI1"},
    PinFunction{'F', 3, GPIOPCTL_PF3_SSI1FSS, "SSI1FSS", "SSI1"},
    PinFunction{'B', 6, GPIOPCTL_M0PWM, "M0PWM0", "PWM0"},
    PinFunction{'B', 7, GPIOPCTL_M0PWM, "M0PWM1", "PWM0"},
    PinFunction{'B', 4, GPIOPCTL_M0PWM, "M0PWM2", "PWM0"},
    PinFunction{'B', 5, GPIOPCTL_M0PWM, "M0PWM3", "PWM0"},
    PinFunction{'E', 4, GPIOPCTL_M0PWM, "M0PWM4", "PWM0"},
    PinFunction{'E', 5, GPIOPCTL_M0PWM, "M0PWM5", "PWM0"},
    PinFunction{'C', 4, GPIOPCTL_M0PWM, "M0PWM6", "PWM0"},
    PinFunction{'D', 0, GPIOPCTL_M0PWM, "M0PWM6", "PWM0"},
    PinFunction{'C', 5, GPIOPCTL_M0PWM, "M0PWM7", "PWM0"},
    PinFunction{'D', 1, GPIOPCTL_M0PWM, "M0PWM7", "PWM0"},
    PinFunction{'D', 0, GPIOPCTL_M1PWM, "M1PWM0", "PWM1"},
    PinFunction{'D', 1, GPIOPCTL_M1PWM, "M1PWM1", "PWM1"},
    PinFunction{'A', 6, GPIOPCTL_M1PWM, "M1PWM2", "PWM1"},
    PinFunction{'E', 4, GPIOPCTL_M1PWM, "M1PWM2", "PWM1"},
    PinFunction{'A', 7, GPIOPCTL_M1PWM, "M1PWM3", "PWM1"},
    PinFunction{'E', 5, GPIOPCTL_M1PWM, "M1PWM3", "PWM1"},
    PinFunction{'F', 0, GPIOPCTL_M1PWM, "M1PWM4", "PWM1"},
    PinFunction{'F', 1, GPIOPCTL_M1PWM, "M1PWM5", "PWM1"},
    PinFunction{'F', 2, GPIOPCTL_M1PWM, "M1PWM6", "PWM1"},
    PinFunction{'F', 3, GPIOPCTL_M1PWM, "M1PWM7", "PWM1"},
    // The timers' capture, compare and PWM pins.
    PinFunction{'B', 6, GPIOPCTL_CCP, "T0CCP0", "Timer 0"},
    PinFunction{'F', 0, GPIOPCTL_CCP, "T0CCP0", "Timer 0"},
    PinFunction{'B', 7, GPIOPCTL_CCP, "T0CCP1", "Timer 0"},
    PinFunction{'F', 1, GPIOPCTL_CCP, "T0CCP1", "Timer 0"},
    PinFunction{'B', 4, GPIOPCTL_CCP, "T1CCP0", "Timer 1"},
    PinFunction{'F', 2, GPIOPCTL_CCP, "T1CCP0", "Timer 1"},
    PinFunction{'B', 5, GPIOPCTL_CCP, "T1CCP1", "Timer 1"},
    PinFunction{'F', 3, GPIOPCTL_CCP, "T1CCP1", "Timer 1"},
    PinFunction{'B', 0, GPIOPCTL_CCP, "T2CCP0", "Timer 2"},
    PinFunction{'F', 4, GPIOPCTL_CCP, "T2CCP0", "Timer 2"},
    PinFunction{'B', 1, GPIOPCTL_CCP, "T2CCP1", "Timer 2"},
    PinFunction{'B', 2, GPIOPCTL_CCP, "T3CCP0", "Timer 3"},
    PinFunction{'B', 3, GPIOPCTL_CCP, "T3CCP1", "Timer 3"},
    PinFunction{'C', 0, GPIOPCTL_CCP, "T4CCP0", "Timer 4"},
    PinFunction{'C', 1, GPIOPCTL_CCP, "T4CCP1", "Timer 4"},
    PinFunction{'C', 2, GPIOPCTL_CCP, "T5CCP0", "Timer 5"},
    PinFunction{'C', 3, GPIOPCTL_CCP, "T5CCP1", "Timer 5"},
    PinFunction{'C', 4, GPIOPCTL_CCP, "WT0CCP0", "Wide Timer 0"},
    PinFunction{'C', 5, GPIOPCTL_CCP, "WT0CCP1", "Wide Timer 0"},
    PinFunction{'C', 6, GPIOPCTL_CCP, "WT1CCP0", "Wide Timer 1"},
    PinFunction{'C', 7, GPIOPCTL_CCP, "WT1CCP1", "Wide Timer 1"},
    PinFunction{'D', 0, GPIOPCTL_CCP, "WT2CCP0", "Wide Timer 2"},
    PinFunction{'D', 1, GPIOPCTL_CCP, "WT2CCP1", "Wide Timer 2"},
    PinFunction{'D', 2, GPIOPCTL_CCP, "WT3CCP0", "Wide Timer 3"},
    PinFunction{'D', 3, GPIOPCTL_CCP, "WT3CCP1", "Wide Timer 3"},
    PinFunction{'D', 4, GPIOPCTL_CCP, "WT4CCP0", "Wide Timer 4"},
    PinFunction{'D', 5, GPIOPCTL_CCP, "WT4CCP1", "Wide Timer 4"},
    PinFunction{'D', 6, GPIOPCTL_CCP, "WT5CCP0", "Wide Timer 5"},
    PinFunction{'D', 7, GPIOPCTL_CCP, "WT5CCP1", "Wide Timer 5"},
};

// Rows run in channel order, so a row's index equals its channel: index 8 is PE5, channel 8. Keep
// that order when editing, although within ports E and D the pin numbers fall as the channels
// rise. A pin may be in both tables, as PE4 is with channel 9 and U5RX, while PE3 and PE2 have a
// row in this one alone.
constexpr std::array kAnalogPins{
    AnalogPin{'E', 3, 0}, AnalogPin{'E', 2, 1}, AnalogPin{'E', 1, 2},  AnalogPin{'E', 0, 3},
    AnalogPin{'D', 3, 4}, AnalogPin{'D', 2, 5}, AnalogPin{'D', 1, 6},  AnalogPin{'D', 0, 7},
    AnalogPin{'E', 5, 8}, AnalogPin{'E', 4, 9}, AnalogPin{'B', 4, 10}, AnalogPin{'B', 5, 11},
};

}  // namespace

// The span views the static table and copies nothing, so it and the name pointers in its rows stay
// valid for the whole run. A caller looking for a signal by name must expect several rows, such as
// U1RX on PB0 and PC4.
std::span<const PinFunction> pinFunctions() { return kFunctions; }

// Like the digital table's span, this one points at static storage and can be kept without owning
// anything.
std::span<const AnalogPin> analogPins() { return kAnalogPins; }

// Port letters are compared exactly, in upper case, and the code as it is passed, with no shift to
// the pin's place in a register. An unknown port or pin is no error: it matches no row and gets
// the fallback name.
std::string alternateFunctionName(char port, unsigned pin, std::uint32_t code) {
    // A plain scan over the whole table in the worst case, which is when the function has no row.
    for (const PinFunction& f : kFunctions)
        if (f.port == port && f.pin == pin && f.code == code) return f.name;
    // The number is written in decimal: PE3 has no rows, so code 10 there gives "af10". The result
    // is therefore never empty, and codes without a row stay distinguishable in reports.
    return "af" + std::to_string(code);
}

}  // namespace sim
