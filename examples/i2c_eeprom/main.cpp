// i2c_eeprom: a 24LC256 EEPROM on I2C1 (PA6 clock, PA7 data, 400 kHz). It counts its runs in the
// EEPROM's first byte, writes a line of text to a page, waits for the write cycle by polling,
// reads the page back and prints on the console what it read and whether it matches, e.g.
//
//   24LC256 on I2C1, run 3
//   wrote 32 bytes at 0x100, write cycle over after 12 polls
//   read back: the quick brown fox, page 256.
//   match
//
// With nothing on the bus (its lines not pulled up) it says so, and with a bus but no EEPROM it
// prints "no EEPROM at 0x50 on I2C1". A blank chip (0xFF) counts as no run before this one.
#include <cstdint>

#include "board/regs/gpio.h"
#include "board/regs/i2c.h"
#include "examples/i2c_eeprom/eeprom24.h"
#include "inc/UART.h"
#include "platform/gpio.h"
#include "platform/i2c.h"
#include "platform/sysctl.h"

namespace {

constexpr std::uint16_t kRunCounter = 0x0000;
constexpr std::uint8_t kBlank = 0xFF;
constexpr std::uint16_t kPage = 0x0100;
constexpr char kText[] = "the quick brown fox, page 256.\r\n";
constexpr std::uint32_t kTextBytes = sizeof kText - 1;
static_assert(kTextBytes <= EEPROM24_PAGE, "the text fits one page");
// Far more polls than a 5 ms write cycle needs at 400 kHz (one poll is about 50 us).
constexpr std::uint32_t kPollLimit = 1000;

void setUpI2c1() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_I2C1);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    GPIOPinConfigure(GPIO_PA6_I2C1SCL);
    GPIOPinConfigure(GPIO_PA7_I2C1SDA);
    GPIOPinTypeI2CSCL(GPIO_PORTA_BASE, GPIO_PIN_6);
    GPIOPinTypeI2C(GPIO_PORTA_BASE, GPIO_PIN_7);
    I2CMasterInitExpClk(I2C1_BASE, SysCtlClockGet(), true);
}

// Counts this run in the EEPROM and returns its number; 0 when the chip does not answer.
std::uint32_t countRun() {
    std::uint8_t runs = 0;
    if (!eeprom24Read(I2C1_BASE, kRunCounter, &runs, 1)) return 0;
    const std::uint8_t thisRun = runs == kBlank ? 1 : static_cast<std::uint8_t>(runs + 1);
    if (!eeprom24Write(I2C1_BASE, kRunCounter, &thisRun, 1) || !eeprom24WaitReady(I2C1_BASE, kPollLimit)) return 0;
    return thisRun;
}

void report() {
    // An idle bus has both lines pulled high; without the pull-ups no transfer could end.
    constexpr std::uint32_t kIdle = I2C_MASTER_LINE_SCL | I2C_MASTER_LINE_SDA;
    if ((I2CMasterLineStateGet(I2C1_BASE) & kIdle) != kIdle) {
        UART_OutString("no EEPROM on I2C1: its lines are not pulled up");
        OutCRLF();
        return;
    }
    const std::uint32_t run = countRun();
    if (run == 0) {
        UART_OutString("no EEPROM at 0x50 on I2C1");
        OutCRLF();
        return;
    }
    UART_OutString("24LC256 on I2C1, run ");
    UART_OutUDec(run);
    OutCRLF();

    const auto* text = reinterpret_cast<const std::uint8_t*>(kText);
    if (!eeprom24Write(I2C1_BASE, kPage, text, kTextBytes)) {
        UART_OutString("the page write was not acknowledged");
        OutCRLF();
        return;
    }
    const std::uint32_t polls = eeprom24WaitReady(I2C1_BASE, kPollLimit);
    UART_OutString("wrote ");
    UART_OutUDec(kTextBytes);
    UART_OutString(" bytes at 0x");
    UART_OutUHex(kPage);
    UART_OutString(", write cycle over after ");
    UART_OutUDec(polls);
    UART_OutString(" polls");
    OutCRLF();

    std::uint8_t back[kTextBytes + 1] = {};
    if (!eeprom24Read(I2C1_BASE, kPage, back, kTextBytes)) {
        UART_OutString("the read was not acknowledged");
        OutCRLF();
        return;
    }
    UART_OutString("read back: ");
    UART_OutString(reinterpret_cast<const char*>(back));
    for (std::uint32_t n = 0; n < kTextBytes; ++n)
        if (back[n] != text[n]) {
            UART_OutString("MISMATCH at byte ");
            UART_OutUDec(n);
            OutCRLF();
            return;
        }
    UART_OutString("match");
    OutCRLF();
}

}  // namespace

int main() {
    UART_Init();
    setUpI2c1();
    report();
    for (;;) {}
}
