#pragma once
// The LED consoles' start-up on the host: a program's main run on a fresh board until the help
// text and the first prompt are out, with every register access it made on the way, and the steps
// of that start-up that must come in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "board/regs/uart.h"
#include "sim/host/host_board.h"
#include "tests/firmware/expected_console_texts.h"

namespace firmware_test {

struct StartUp {
    std::vector<sim::RegisterAccess> accesses;
    std::string sent;  // bytes written to UARTDR
};

inline StartUp startUp(sim::HostBoard& host, int (*programMain)()) {
    StartUp s;
    const sim::Subscription watch = host.registerAccessed.subscribe([&](const sim::RegisterAccess& a) {
        s.accesses.push_back(a);
        if (a.write && a.address == UART0_BASE + UARTDR) s.sent.push_back(static_cast<char>(a.value & UARTDR_DATA));
    });
    const std::size_t firstPromptSent = expected::kHelp.size() + 1;
    host.stopWhen([&] { return s.sent.size() >= firstPromptSent; }, "first prompt sent");
    EXPECT_TRUE(host.run([programMain] { programMain(); }));
    return s;
}

// Port F by plain register writes after the one read-modify-write of RCGC2, from a board at reset.
inline const std::vector<sim::RegisterAccess> kPortFSetUp = {
    {false, SYSCTL_BASE + RCGC2, 0},         {true, SYSCTL_BASE + RCGC2, 0x20},
    {true, SYSCTL_BASE + RCGCGPIO, 0x20},    {true, GPIO_PORTF_BASE + GPIOLOCK, 0x4C4F434B},
    {true, GPIO_PORTF_BASE + GPIOCR, 0x01},  {true, GPIO_PORTF_BASE + GPIODIR, 0x0E},
    {true, GPIO_PORTF_BASE + GPIODEN, 0x1F}, {true, GPIO_PORTF_BASE + GPIOPUR, 0x11},
};

// A register write with the bits of `mask` as in `value`.
struct Step {
    const char* name;
    std::uint32_t address;
    std::uint32_t mask;
    std::uint32_t value;
};

// Each step is looked for after the one before it; a step missing or out of order is not found.
inline void expectStepsInOrder(const std::vector<sim::RegisterAccess>& accesses, const std::vector<Step>& steps) {
    std::size_t at = 0;
    for (const Step& step : steps) {
        while (at < accesses.size() && !(accesses[at].write && accesses[at].address == step.address &&
                                         (accesses[at].value & step.mask) == step.value))
            ++at;
        ASSERT_LT(at, accesses.size()) << "no " << step.name << " after the step before it";
        ++at;
    }
}

inline const Step kClockUart0{"UART0 clock", SYSCTL_BASE + RCGCUART, 0x01, 0x01};
inline const Step kClockPortA{"Port A clock", SYSCTL_BASE + RCGCGPIO, 0x01, 0x01};
inline const Step kPa0Receive{"PA0 as UART0 receive", GPIO_PORTA_BASE + GPIOPCTL, 0x0F, 0x01};
inline const Step kPa1Transmit{"PA1 as UART0 transmit", GPIO_PORTA_BASE + GPIOPCTL, 0xF0, 0x10};
inline const Step kPinsToUart{"PA0 and PA1 to the UART", GPIO_PORTA_BASE + GPIOAFSEL, 0x03, 0x03};
inline const Step kIntegerDivisor{"IBRD 8", UART0_BASE + UARTIBRD, 0xFFFF, 8};
inline const Step kFractionalDivisor{"FBRD 44", UART0_BASE + UARTFBRD, 0x3F, 44};
inline const Step kLine8N1{"8N1 with FIFOs", UART0_BASE + UARTLCRH, 0xFF, 0x70};
inline const Step kUartOn{"UART0 enabled", UART0_BASE + UARTCTL, 0x301, 0x301};
inline const Step kFirstByte{"the help text", UART0_BASE + UARTDR, 0xFF, '\n'};

}  // namespace firmware_test
