// Counts its boots in the board's SPI flash: at each start it reads the count at address 0 (an
// erased 0xFF as none), erases the sector, programs the count plus one, waits for the write to
// finish, reads it back and prints "boot N" on the console. Then it programs pages 1 to 255, page
// k with 256 bytes of k, one after the other, and stops. The flash is on SSI0 (PA2 clock, PA4 SO,
// PA5 SI) with its CS# on PD3.
#include <cstdint>

#include "board/regs/gpio.h"
#include "board/regs/ssi.h"
#include "board/regs/uart.h"
#include "platform/gpio.h"
#include "platform/ssi.h"
#include "platform/sysctl.h"
#include "platform/uart.h"

namespace {

constexpr std::uint8_t kSelect = GPIO_PIN_3;  // PD3: CS#
constexpr std::uint8_t kWriteEnable = 0x06;
constexpr std::uint8_t kReadStatus = 0x05;
constexpr std::uint8_t kRead = 0x03;
constexpr std::uint8_t kPageProgram = 0x02;
constexpr std::uint8_t kSectorErase = 0x20;
constexpr std::uint8_t kBusy = 0x01;
constexpr std::uint8_t kErased = 0xFF;
constexpr std::uint32_t kPollPause = 1000;  // SysCtlDelay passes of three clocks

std::uint8_t exchange(std::uint8_t out) {
    SSIDataPut(SSI0_BASE, out);
    std::uint32_t in = 0;
    SSIDataGet(SSI0_BASE, &in);
    return static_cast<std::uint8_t>(in);
}

void select(bool on) { GPIOPinWrite(GPIO_PORTD_BASE, kSelect, on ? 0 : kSelect); }

constexpr unsigned kPages = 256;
constexpr int kPageBytes = 256;
constexpr unsigned kPageShift = 8;

// One command with a 24-bit address and `data` after it; the last byte read comes back.
std::uint8_t at(std::uint32_t address, std::uint8_t command, int dataBytes, std::uint8_t data) {
    select(true);
    exchange(command);
    for (int shift = 16; shift >= 0; shift -= 8) exchange(static_cast<std::uint8_t>(address >> shift));
    std::uint8_t in = 0;
    for (int n = 0; n < dataBytes; ++n) in = exchange(data);
    select(false);
    return in;
}

void writeEnable() {
    select(true);
    exchange(kWriteEnable);
    select(false);
}

// Polls the status register until the write is done, a fifth of a millisecond between polls.
void awaitWrite() {
    for (;;) {
        select(true);
        exchange(kReadStatus);
        const std::uint8_t status = exchange(0);
        select(false);
        if (!(status & kBusy)) return;
        SysCtlDelay(kPollPause);
    }
}

void print(const char* text) {
    for (; *text != '\0'; ++text) UARTCharPut(UART0_BASE, static_cast<unsigned char>(*text));
}

void printNumber(unsigned n) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) UARTCharPut(UART0_BASE, static_cast<unsigned char>(digits[--count]));
}

}  // namespace

int main() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_UART0);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_SSI0);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOD);
    GPIOPinConfigure(GPIO_PA0_U0RX);
    GPIOPinConfigure(GPIO_PA1_U0TX);
    GPIOPinTypeUART(GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
    UARTConfigSetExpClk(UART0_BASE, SysCtlClockGet(), 115200, UART_CONFIG_WLEN_8);
    GPIOPinConfigure(GPIO_PA2_SSI0CLK);
    GPIOPinConfigure(GPIO_PA4_SSI0RX);
    GPIOPinConfigure(GPIO_PA5_SSI0TX);
    GPIOPinTypeSSI(GPIO_PORTA_BASE, GPIO_PIN_2 | GPIO_PIN_4 | GPIO_PIN_5);
    GPIOPinTypeGPIOOutput(GPIO_PORTD_BASE, kSelect);
    select(false);
    SSIConfigSetExpClk(SSI0_BASE, SysCtlClockGet(), SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, 4'000'000, 8);
    SSIEnable(SSI0_BASE);

    const std::uint8_t stored = at(0, kRead, 1, 0);
    const unsigned boots = (stored == kErased ? 0u : stored) + 1;
    writeEnable();
    at(0, kSectorErase, 0, 0);
    awaitWrite();
    writeEnable();
    at(0, kPageProgram, 1, static_cast<std::uint8_t>(boots));
    awaitWrite();
    print("boot ");
    printNumber(at(0, kRead, 1, 0));
    print("\r\n");
    for (unsigned page = 1; page < kPages; ++page) {
        writeEnable();
        at(page << kPageShift, kPageProgram, kPageBytes, static_cast<std::uint8_t>(page));
        awaitWrite();
    }
    for (;;) {}
}
