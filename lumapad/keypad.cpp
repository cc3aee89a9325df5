/*
 * Scans the key matrix by driving rows on Port E and reading columns on Port C. isKeyPressed
 * answers at once with all rows low; readkey then selects one row at a time to find which key it
 * is. Both need keypad_init first.
 */
#include "lumapad/keypad.h"

#include <cstdint>

#include "board/busy_wait.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "lumapad/GPIO.h"

int num;

namespace {

constexpr std::uint32_t kRowsData = GPIO_PORTE_BASE + GPIODATA_ALL;
constexpr std::uint32_t kColumnsData = GPIO_PORTC_BASE + GPIODATA_ALL;
constexpr std::uint32_t kRowPins = 0x0F;     // PE0-PE3
constexpr std::uint32_t kColumnPins = 0xF0;  // PC4-PC7
constexpr int kRows = 4;
constexpr int kColumns = 4;

// Column code with exactly column c (1-4) low: only its pin of PC4-PC7 reads 0.
constexpr int columnCode(int column) { return static_cast<int>(kColumnPins & ~GPIO_PIN(3 + column)); }

}  // namespace

void keypad_init() {
    GPIOC_INIT();
    GPIOE_INIT();
    reg::write(kRowsData, 0);
}

int isKeyPressed() {
    // readkey can leave a single row low, so all are driven low again before the look.
    reg::write(kRowsData, 0);
    return (reg::read(kColumnsData) & kColumnPins) != kColumnPins ? 1 : 0;
}

int readkey() {
    for (int row = 0; row < kRows; ++row) {
        reg::write(kRowsData, ~GPIO_PIN(row) & kRowPins);
        // Key 7: row 1 writes 0x0D, column 3 reads 0xB0, and 4 x 1 + 3 = 7.
        num = static_cast<int>(reg::read(kColumnsData) & kColumnPins);
        for (int column = 1; column <= kColumns; ++column)
            if (num == columnCode(column)) return kColumns * row + column;
        delay_1_Ms();
    }
    return 0;
}

void delay_1_Ms() { busyWaitMillisecond(); }
