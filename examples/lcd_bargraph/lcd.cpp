#include "lcd.h"

#include "board/delay.h"
#include "board/regs/gpio.h"
#include "board/regs/ssi.h"
#include "inc/font5x7.h"
#include "platform/gpio.h"
#include "platform/ssi.h"
#include "platform/sysctl.h"

namespace {

constexpr std::uint32_t kBitRate = 4'000'000;  // the controller's fastest
constexpr unsigned kBits = 8;
constexpr std::uint8_t kDataCommand = GPIO_PIN_6;  // PA6: high for display data
constexpr std::uint8_t kReset = GPIO_PIN_7;        // PA7: RST, low resets
constexpr int kResetMs = 1;

// PCD8544 instructions.
constexpr std::uint8_t kFunctionSet = 0x20;
constexpr std::uint8_t kExtended = 0x01;  // H: the extended instruction set
constexpr std::uint8_t kSetVop = 0x80;
constexpr std::uint8_t kContrast = 0x3F;
constexpr std::uint8_t kTemperature = 0x04;  // coefficient 0
constexpr std::uint8_t kBias = 0x14;         // 1:48
constexpr std::uint8_t kDisplayNormal = 0x0C;
constexpr std::uint8_t kSetY = 0x40;
constexpr std::uint8_t kSetX = 0x80;

// D/C is read with each byte's last bit: it changes only once the bytes before it are out.
void sendAs(bool data, std::uint8_t byte) {
    static bool lastData = false;
    if (data != lastData) {
        while (SSIBusy(SSI0_BASE)) {}
        GPIOPinWrite(GPIO_PORTA_BASE, kDataCommand, data ? kDataCommand : 0);
        lastData = data;
    }
    SSIDataPut(SSI0_BASE, byte);
}

void command(std::uint8_t byte) { sendAs(false, byte); }

}  // namespace

void lcdInit() {
    SysCtlPeripheralEnable(SYSCTL_PERIPH_SSI0);
    SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
    GPIOPinConfigure(GPIO_PA2_SSI0CLK);
    GPIOPinConfigure(GPIO_PA3_SSI0FSS);
    GPIOPinConfigure(GPIO_PA5_SSI0TX);
    GPIOPinTypeSSI(GPIO_PORTA_BASE, GPIO_PIN_2 | GPIO_PIN_3 | GPIO_PIN_5);
    GPIOPinTypeGPIOOutput(GPIO_PORTA_BASE, kDataCommand | kReset);
    GPIOPinWrite(GPIO_PORTA_BASE, kDataCommand | kReset, 0);  // in reset, commands next
    SSIConfigSetExpClk(SSI0_BASE, SysCtlClockGet(), SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, kBitRate, kBits);
    SSIEnable(SSI0_BASE);
    delayMs(kResetMs);
    GPIOPinWrite(GPIO_PORTA_BASE, kReset, kReset);

    command(kFunctionSet | kExtended);
    command(kSetVop | kContrast);
    command(kTemperature);
    command(kBias);
    command(kFunctionSet);  // powered up, horizontal addressing, the basic set
    command(kDisplayNormal);
    lcdClear();
}

void lcdGoTo(unsigned column, unsigned bank) {
    command(static_cast<std::uint8_t>(kSetX | column));
    command(static_cast<std::uint8_t>(kSetY | bank));
}

void lcdData(std::uint8_t columnByte) { sendAs(true, columnByte); }

void lcdText(unsigned cell, unsigned bank, const char* text) {
    lcdGoTo(cell * kFontCellWidth, bank);
    for (; *text != '\0'; ++text) {
        const std::uint8_t* glyph = fontGlyph(*text);
        for (unsigned column = 0; column < kFontWidth; ++column) lcdData(glyph[column]);
        lcdData(0);
    }
}

void lcdClear() {
    lcdGoTo(0, 0);
    for (unsigned n = 0; n < kLcdColumns * kLcdBanks; ++n) lcdData(0);
}
