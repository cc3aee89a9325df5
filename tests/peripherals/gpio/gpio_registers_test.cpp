// Every register of a GPIO port's page: reset values (the special pins' alternate functions,
// the JTAG pins' pull-ups, the locked commit bits), writable bits, reserved offsets; and the
// registers that act on one another: drive strengths, interrupt sense and clear.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/regs/gpio.h"
#include "sim/peripherals/gpio/gpio_port.h"
#include "tests/peripherals/register_contract.h"

namespace sim {
namespace {

using Kind = ExpectedRegister::Kind;

// Checks the registers of Ports A to F against a table of reset values, then the registers that
// affect each other on single ports. Each PortResets row holds the values that differ between
// ports; expectedRegisters() merges it with the values common to all ports into one list, which
// expectRegisterContract() checks against the ports a factory makes. The later tests build a
// GpioPort directly, with no loopback from drives to inputs, so a pin's input is just what
// setInput gave it.
struct PortResets {
    char letter;
    std::uint32_t afsel, den, pur, pctl, cr;
};

// The datasheet's table of pins with special considerations.
constexpr PortResets kPortResets[] = {
    {'A', 0x3F, 0x00, 0x00, 0x00222211, 0xFF},  // PA0/PA1 UART0, PA2-PA5 SSI0
    {'B', 0x0C, 0x00, 0x00, 0x00003300, 0xFF},  // PB2/PB3 I2C0
    {'C', 0x0F, 0x0F, 0x0F, 0x00001111, 0xF0},  // PC0-PC3 JTAG, locked
    {'D', 0x00, 0x00, 0x00, 0x00000000, 0x7F},  // PD7 locked
    {'E', 0x00, 0x00, 0x00, 0x00000000, 0xFF}, {'F', 0x00, 0x00, 0x00, 0x00000000, 0xFE},  // PF0 locked
};

std::vector<ExpectedRegister> expectedRegisters(const PortResets& p) {
    // Static, so the names are built once and the c_str() pointers put into the rows remain valid
    // after the function returns.
    static const std::vector<std::string> aliasNames = [] {
        std::vector<std::string> names;
        for (std::uint32_t mask = 0; mask <= GPIO_ALL_PINS; ++mask)
            names.push_back("GPIODATA mask " + std::to_string(mask));
        return names;
    }();
    std::vector<ExpectedRegister> rows;
    // The data aliases fill offsets 0x000 to 0x3FC, one word per mask, ahead of the registers that
    // start at 0x400.
    for (std::uint32_t mask = 0; mask <= GPIO_ALL_PINS; ++mask)
        rows.push_back({aliasNames[mask].c_str(), GPIODATA_MASKED(mask), 0, 0, Kind::Live});
    // The reset commit bits double as the writable mask of GPIOAFSEL, GPIOPUR, GPIOPDR and
    // GPIODEN: on Port F it is 0xFE, so bit 0 must keep its reset value.
    const std::uint32_t committed = p.cr;
    // After the offset come the reset value and the writable bits. GPIOCR is listed as read-only
    // because a port starts locked, and GPIOPCTL is writable in all 32 bits since it holds a
    // four-bit field for each pin.
    rows.insert(rows.end(), {
                                {"GPIODIR", 0x400, 0, 0xFF},
                                {"GPIOIS", 0x404, 0, 0xFF},
                                {"GPIOIBE", 0x408, 0, 0xFF},
                                {"GPIOIEV", 0x40C, 0, 0xFF},
                                {"GPIOIM", 0x410, 0, 0xFF},
                                {"GPIORIS", 0x414, 0, 0, Kind::ReadOnly},
                                {"GPIOMIS", 0x418, 0, 0, Kind::ReadOnly},
                                {"GPIOICR", 0x41C, 0, 0xFF, Kind::WriteOnly},
                                {"GPIOAFSEL", 0x420, p.afsel, committed},
                                {"GPIODR2R", 0x500, 0xFF, 0xFF},
                                {"GPIODR4R", 0x504, 0, 0xFF},
                                {"GPIODR8R", 0x508, 0, 0xFF},
                                {"GPIOODR", 0x50C, 0, 0xFF},
                                {"GPIOPUR", 0x510, p.pur, committed},
                                {"GPIOPDR", 0x514, 0, committed},
                                {"GPIOSLR", 0x518, 0, 0xFF},
                                {"GPIODEN", 0x51C, p.den, committed},
                                {"GPIOLOCK", 0x520, 1, 0, Kind::Live},
                                {"GPIOCR", 0x524, p.cr, 0, Kind::ReadOnly},  // locked
                                {"GPIOAMSEL", 0x528, 0, 0xFF},
                                {"GPIOPCTL", 0x52C, p.pctl, 0xFFFFFFFF},
                                {"GPIOADCCTL", 0x530, 0, 0xFF},
                                {"GPIODMACTL", 0x534, 0, 0xFF},
                                {"GPIOPeriphID4", 0xFD0, 0x00, 0, Kind::ReadOnly},
                                {"GPIOPeriphID5", 0xFD4, 0x00, 0, Kind::ReadOnly},
                                {"GPIOPeriphID6", 0xFD8, 0x00, 0, Kind::ReadOnly},
                                {"GPIOPeriphID7", 0xFDC, 0x00, 0, Kind::ReadOnly},
                                {"GPIOPeriphID0", 0xFE0, 0x61, 0, Kind::ReadOnly},
                                {"GPIOPeriphID1", 0xFE4, 0x00, 0, Kind::ReadOnly},
                                {"GPIOPeriphID2", 0xFE8, 0x18, 0, Kind::ReadOnly},
                                {"GPIOPeriphID3", 0xFEC, 0x01, 0, Kind::ReadOnly},
                                {"GPIOPCellID0", 0xFF0, 0x0D, 0, Kind::ReadOnly},
                                {"GPIOPCellID1", 0xFF4, 0xF0, 0, Kind::ReadOnly},
                                {"GPIOPCellID2", 0xFF8, 0x05, 0, Kind::ReadOnly},
                                {"GPIOPCellID3", 0xFFC, 0xB1, 0, Kind::ReadOnly},
                            });
    return rows;
}

TEST(GpioContractTest, RegistersOfEveryPort) {
    Clock clock;
    for (const PortResets& p : kPortResets) {
        SCOPED_TRACE(std::string("Port ") + p.letter);
        const std::vector<ExpectedRegister> rows = expectedRegisters(p);
        // Takes a factory rather than a port, so the check can make ports in reset state itself.
        // The clock is declared outside the loop and outlives them.
        expectRegisterContract([&] { return std::make_unique<GpioPort>(p.letter, clock); }, rows);
    }
}

TEST(GpioRegistersTest, ResetPutsBackTheSpecialPinsAndKeepsTheInputs) {
    Clock clock;
    GpioPort a('A', clock);
    // Moves these registers away from their reset values first, so that the checks after reset()
    // can fail if it leaves one alone.
    a.write(GPIOAFSEL, 0);
    a.write(GPIOPCTL, 0);
    a.write(GPIODEN, 0xFF);
    a.write(GPIODATA_ALL, 0x55);
    a.setInput(7, true);
    a.reset();
    EXPECT_EQ(a.read(GPIOAFSEL), 0x3Fu);
    EXPECT_EQ(a.read(GPIOPCTL), 0x00222211u);
    EXPECT_EQ(a.read(GPIODEN), 0u);
    EXPECT_EQ(a.data(), 0);
    // Reset cleared GPIODEN, which hides the input; enabling PA7 again shows its level without a
    // new setInput.
    a.write(GPIODEN, 0x80);
    EXPECT_EQ(a.read(GPIODATA_ALL), 0x80u) << "the net still holds PA7 high";
}

TEST(GpioRegistersTest, DriveStrengthsExcludeEachOther) {
    Clock clock;
    GpioPort e('E', clock);
    // A bit set in one strength register is cleared in the other two. GPIODR2R starts at 0xFF and
    // loses the low four bits, leaving 0xF0.
    e.write(GPIODR4R, 0x0F);
    // Takes pins 0 and 1 from the 4 mA register: 0x0F becomes 0x0C.
    e.write(GPIODR8R, 0x03);
    EXPECT_EQ(e.read(GPIODR2R), 0xF0u);
    EXPECT_EQ(e.read(GPIODR4R), 0x0Cu);
    EXPECT_EQ(e.read(GPIODR8R), 0x03u);
    // Pin 0 goes back to 2 mA, so GPIODR8R keeps only bit 1.
    e.write(GPIODR2R, 0x01);
    EXPECT_EQ(e.read(GPIODR8R), 0x02u);
}

// is, ibe and iev are written whole to GPIOIS, GPIOIBE and GPIOIEV; only bit 0, the pin under
// test, matters.
struct InterruptCase {
    const char* name;
    std::uint8_t is, ibe, iev;
    std::vector<bool> levels;  // the pin's input, in order, from low
    bool raw;                  // GPIORIS after the sequence
};

TEST(GpioRegistersTest, RawInterruptStatusFollowsSenseBothEdgesAndEvent) {
    // Edges are latched, so a rise still shows after the fall; levels are not, so high then low
    // ends at 0. The last row needs no input change, because the pin starts low.
    const InterruptCase cases[] = {
        {"falling edge: a rise", 0, 0, 0, {true}, false},
        {"falling edge: a rise and a fall", 0, 0, 0, {true, false}, true},
        {"rising edge: a rise, latched after the fall", 0, 0, 1, {true, false}, true},
        {"both edges: a rise", 0, 1, 0, {true}, true},
        {"high level: high", 1, 0, 1, {true}, true},
        {"high level: high then low", 1, 0, 1, {true, false}, false},
        {"low level: low", 1, 0, 0, {}, true},
    };
    for (const InterruptCase& c : cases) {
        Clock clock;
        GpioPort e('E', clock);
        e.write(GPIODEN, 0x01);
        e.write(GPIOIS, c.is);
        e.write(GPIOIBE, c.ibe);
        e.write(GPIOIEV, c.iev);
        // Comes after the sense registers and before the levels, so only the sequence below can
        // leave a latched edge.
        e.write(GPIOICR, 0x01);  // forget what setting the sense raised
        for (const bool level : c.levels) e.setInput(0, level);
        EXPECT_EQ(e.read(GPIORIS) & 1, c.raw ? 1u : 0u) << c.name;
        // GPIOIM is 0 after reset, so GPIOMIS stays 0 even when the raw bit is set.
        EXPECT_EQ(e.read(GPIOMIS), 0u) << c.name << ": masked";
        e.write(GPIOIM, 0x01);
        EXPECT_EQ(e.read(GPIOMIS) & 1, c.raw ? 1u : 0u) << c.name;
        e.write(GPIOICR, 0x01);
        // Clearing removes a latched edge, but a level still present keeps its bit: a rise on both
        // edges gives 0, a pin held high under high-level sense gives 1.
        EXPECT_EQ(e.read(GPIORIS) & 1, c.raw && c.is ? 1u : 0u) << c.name << ": a level stays until it ends";
    }
}

}  // namespace
}  // namespace sim
