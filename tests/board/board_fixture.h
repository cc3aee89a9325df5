#pragma once
// A freshly built board, with Port F set up as the LED programs set it, for tests that reach the
// board through its bus.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/regs/gpio.h"
#include "board/regs/sysctl.h"
#include "sim/board/board.h"

namespace sim::test {

class BoardTest : public ::testing::Test {
protected:
    void clockPortF() {
        board.bus.write(SYSCTL_BASE + RCGCGPIO, RCGCGPIO_R5);
        board.clock.advanceByCycles(SysCtl::kSettleCycles);  // the port answers once its clock has settled
    }
    // Port F as the LED programs set it up: LED pins outputs, switches pulled-up inputs.
    void setUpPortF() {
        clockPortF();
        write(GPIOLOCK, GPIO_LOCK_KEY);
        write(GPIOCR, 0x01);
        write(GPIODIR, 0x0E);
        write(GPIODEN, 0xFF);
        write(GPIOPUR, 0x11);
    }
    void write(std::uint32_t offset, std::uint32_t value) { board.bus.write(GPIO_PORTF_BASE + offset, value); }

    Board board;
};

}  // namespace sim::test
