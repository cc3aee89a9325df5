// lumapad's GPIO set-up routines on the host: what each leaves in its port, which wait for the
// port's ready bit, and that a second call changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "lumapad/GPIO.h"
#include "sim/host/host_board.h"

namespace {

constexpr std::uint32_t kRegisters[] = {GPIODIR, GPIOAFSEL, GPIOODR,   GPIOPUR, GPIOPDR,
                                        GPIODEN, GPIOCR,    GPIOAMSEL, GPIOPCTL};

struct Routine {
    const char* name;
    void (*init)();
    std::uint32_t base;
    bool waitsForReady;
    bool gatesRcgcgpio;  // besides the legacy RCGC2
};

constexpr Routine kRoutines[] = {
    {"GPIOA_INIT", GPIOA_INIT, GPIO_PORTA_BASE, true, true},  {"GPIOB_INIT", GPIOB_INIT, GPIO_PORTB_BASE, true, true},
    {"GPIOC_INIT", GPIOC_INIT, GPIO_PORTC_BASE, false, true}, {"GPIOD_INIT", GPIOD_INIT, GPIO_PORTD_BASE, false, false},
    {"GPIOE_INIT", GPIOE_INIT, GPIO_PORTE_BASE, false, true}, {"GPIOF_INIT", GPIOF_INIT, GPIO_PORTF_BASE, false, true},
};

std::vector<std::uint32_t> portState(std::uint32_t base) {
    std::vector<std::uint32_t> values;
    for (const std::uint32_t r : kRegisters) values.push_back(reg::read(base + r));
    return values;
}

// Alternate functions on every pin beforehand, as a UART or I2C set-up might have left them.
void alternateEverywhere(std::uint32_t base, unsigned port) {
    reg::setBits(SYSCTL_BASE + RCGCGPIO, GPIO_PORT_BIT(port));
    reg::write(base + GPIOAFSEL, 0xFF);
    reg::write(base + GPIOPCTL, 0x11111111);
}

TEST(GpioInit, EachRoutineLeavesItsPortSetUp) {
    const struct {
        std::size_t routine;
        std::uint32_t dir, afsel, odr, pur, den, pctl;
    } cases[] = {
        // Ports A and B keep the functions of pins 0 and 1. The locked pins PC0-PC3 keep their
        // JTAG reset state (function, pull-up, digital), PD7 does not take Port D's digital enable.
        {0, 0xFC, 0x03, 0x00, 0x00, 0xFC, 0x00000011}, {1, 0xFC, 0x03, 0x00, 0x00, 0xFC, 0x00000011},
        {2, 0x00, 0xFF, 0xF0, 0xFF, 0xFF, 0x11111111}, {3, 0xFF, 0x00, 0x00, 0x00, 0x7F, 0x00000000},
        {4, 0x0F, 0xFF, 0x00, 0x00, 0x0F, 0x11111111}, {5, 0x0E, 0x00, 0x00, 0x11, 0x1F, 0x00000000},
    };
    for (const auto& c : cases) {
        sim::HostBoard host;
        const Routine& r = kRoutines[c.routine];
        alternateEverywhere(r.base, static_cast<unsigned>(c.routine));
        r.init();
        EXPECT_EQ(reg::read(r.base + GPIODIR), c.dir) << r.name;
        EXPECT_EQ(reg::read(r.base + GPIOAFSEL) & 0xFF, c.afsel) << r.name;
        EXPECT_EQ(reg::read(r.base + GPIOODR), c.odr) << r.name;
        EXPECT_EQ(reg::read(r.base + GPIOPUR), c.pur) << r.name;
        EXPECT_EQ(reg::read(r.base + GPIODEN), c.den) << r.name;
        EXPECT_EQ(reg::read(r.base + GPIOPCTL), c.pctl) << r.name;
    }
}

// Every routine gates its port's clock in RCGC2, all but GPIOD_INIT in RCGCGPIO too; only Ports A
// and B wait for the ready bit.
TEST(GpioInit, EachRoutineGatesItsClockAndOnlyPortsAAndBWaitForReady) {
    for (unsigned port = 0; port < std::size(kRoutines); ++port) {
        const Routine& r = kRoutines[port];
        sim::HostBoard host;
        std::size_t readyReads = 0, rcgcgpioWrites = 0;
        const sim::Subscription watch = host.registerAccessed.subscribe([&](const sim::RegisterAccess& a) {
            if (!a.write && a.address == SYSCTL_BASE + PRGPIO) ++readyReads;
            if (a.write && a.address == SYSCTL_BASE + RCGCGPIO) ++rcgcgpioWrites;
        });
        r.init();
        EXPECT_EQ(readyReads > 0, r.waitsForReady) << r.name;
        EXPECT_EQ(rcgcgpioWrites > 0, r.gatesRcgcgpio) << r.name;
        EXPECT_EQ(reg::read(SYSCTL_BASE + RCGC2), GPIO_PORT_BIT(port)) << r.name;
    }
}

TEST(GpioInit, SecondCallLeavesTheSameState) {
    for (const Routine& r : kRoutines) {
        sim::HostBoard host;
        r.init();
        const std::vector<std::uint32_t> once = portState(r.base);
        r.init();
        EXPECT_EQ(portState(r.base), once) << r.name;
    }
}

TEST(GpioInit, ModifyStepsKeepBitsOutsideTheirMasks) {
    sim::HostBoard host;
    reg::setBits(SYSCTL_BASE + RCGCGPIO, GPIO_PORT_BIT(2));
    reg::write(GPIO_PORTC_BASE + GPIODIR, 0xFF);
    reg::write(GPIO_PORTC_BASE + GPIOPUR, 0x00);
    GPIOC_INIT();
    EXPECT_EQ(reg::read(GPIO_PORTC_BASE + GPIODIR), 0x0Fu) << "clear 0xF0 keeps PC0-PC3";
    EXPECT_EQ(reg::read(GPIO_PORTC_BASE + GPIODATA_ALL) & 0xF0, 0xF0u) << "columns read high with no key";

    reg::setBits(SYSCTL_BASE + RCGCGPIO, GPIO_PORT_BIT(4));
    reg::write(GPIO_PORTE_BASE + GPIODIR, 0xF0);
    GPIOE_INIT();
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIODIR), 0xFFu);
    EXPECT_EQ(reg::read(GPIO_PORTE_BASE + GPIODATA_ALL), 0u);
}

TEST(GpioInit, PortHandlersTouchNothing) {
    sim::HostBoard host;
    std::size_t accesses = 0;
    const sim::Subscription watch = host.registerAccessed.subscribe([&](const sim::RegisterAccess&) { ++accesses; });
    for (void (*handler)() : {GPIOPortA_Handler, GPIOPortB_Handler, GPIOPortC_Handler, GPIOPortF_Handler}) handler();
    EXPECT_EQ(accesses, 0u);
}

}  // namespace
