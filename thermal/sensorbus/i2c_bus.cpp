// The sensor library's bus operations on the I2C3 master (SCL PD0, SDA PD1), polled byte by
// byte. Words and word addresses travel high byte first.
#include "thermal/sensorbus/i2c_bus.h"
#include "board/reg.h"
#include "board/regs/gpio.h"
#include "board/regs/i2c.h"
#include "board/regs/sysctl.h"
#include "platform/i2c.h"
#include "platform/mlx90640/i2c_driver.h"
#include "platform/sysctl.h"

std::uint32_t g_ui32SysClock = 0;

namespace {

constexpr std::uint32_t kI2cPins = GPIO_PIN(0) | GPIO_PIN(1);  // PD0 SCL, PD1 SDA
constexpr std::uint32_t kSdaPin = GPIO_PIN(1);
constexpr std::uint32_t kI2cPinFunctions =
    GPIOPCTL_PMC(0, GPIOPCTL_PD0_I2C3SCL) | GPIOPCTL_PMC(1, GPIOPCTL_PD1_I2C3SDA);
constexpr std::uint32_t kPortD = 3;
// SCL period = 20 x (1 + TPR) system clocks: 40 clocks, 400 kHz at 16 MHz.
constexpr std::uint32_t kFastModeTpr = 1;
constexpr std::uint32_t kDelayAfterFreqSet = 100;

// I2CMCS commands.
constexpr std::uint32_t kStartSend = I2CMCS_START | I2CMCS_RUN;                     // 0x03
constexpr std::uint32_t kSend = I2CMCS_RUN;                                         // 0x01
constexpr std::uint32_t kStartReceiveAck = I2CMCS_ACK | I2CMCS_START | I2CMCS_RUN;  // 0x0B
constexpr std::uint32_t kReceiveAck = I2CMCS_ACK | I2CMCS_RUN;                      // 0x09
constexpr std::uint32_t kLastAndStop = I2CMCS_STOP | I2CMCS_RUN;                    // 0x05
constexpr std::uint32_t kErrorBits = I2CMCS_ERROR | I2CMCS_ADRACK | I2CMCS_DATACK;  // 0x0E

constexpr std::uint32_t kGeneralCallAddress = 0x00;
constexpr std::uint32_t kGeneralCallReset = 0x06;
constexpr int kZeroWords = -1;
constexpr int kResetFailed = -1;

constexpr std::uint32_t kByteBits = 8;
constexpr std::uint32_t kByteMask = 0xFF;

constexpr std::uint32_t kMsa = I2C3_BASE + I2CMSA;
constexpr std::uint32_t kMcs = I2C3_BASE + I2CMCS;
constexpr std::uint32_t kMdr = I2C3_BASE + I2CMDR;

std::uint32_t highByte(std::uint16_t word) { return word >> kByteBits; }
std::uint32_t lowByte(std::uint16_t word) { return word & kByteMask; }
std::uint32_t sendAddress(std::uint8_t slaveAddr) { return std::uint32_t{slaveAddr} << I2CMSA_SA_SHIFT; }

// The error bits of the command just finished, once the master is no longer busy.
int I2C3_wait_till_done() {
    while (reg::read(kMcs) & I2CMCS_BUSY) {}  // wait for the byte to finish on the wire
    return static_cast<int>(reg::read(kMcs) & kErrorBits);
}

// One command: the byte in I2CMDR out (or one in), then its error bits.
int command(std::uint32_t mcs) {
    reg::write(kMcs, mcs);
    return I2C3_wait_till_done();
}

int sendByte(std::uint32_t mcs, std::uint32_t byte) {
    reg::write(kMdr, byte);
    return command(mcs);
}

// Receives one byte into `byte`.
int receiveByte(std::uint32_t mcs, std::uint32_t& byte) {
    if (const int rc = command(mcs); rc != 0) return rc;
    byte = reg::read(kMdr) & kByteMask;
    return 0;
}

// Receives one word, high byte first, with the commands for its two bytes.
int receiveWord(std::uint32_t highMcs, std::uint32_t lowMcs, std::uint16_t& word) {
    std::uint32_t H_Byte = 0;
    std::uint32_t L_Byte = 0;
    if (const int rc = receiveByte(highMcs, H_Byte); rc != 0) return rc;
    if (const int rc = receiveByte(lowMcs, L_Byte); rc != 0) return rc;
    word = static_cast<std::uint16_t>(H_Byte << kByteBits | L_Byte);
    return 0;
}

// START, the slave address to write, and the two bytes of the word address.
int sendWordAddress(std::uint8_t slaveAddr, std::uint16_t memAddr) {
    reg::write(kMsa, sendAddress(slaveAddr));
    if (const int rc = sendByte(kStartSend, highByte(memAddr)); rc != 0) return rc;
    return sendByte(kSend, lowByte(memAddr));
}

void waitForBusIdle() {
    while (reg::read(kMcs) & I2CMCS_BUSBSY) {}  // wait for the STOP to free the bus
}

}  // namespace

void MLX90640_I2CInit() {
    reg::setBits(SYSCTL_BASE + RCGCI2C, RCGCI2C_R3);
    reg::setBits(SYSCTL_BASE + RCGCGPIO, GPIO_PORT_BIT(kPortD));
    // A block's registers may be touched only once its clock has settled, so each block's first
    // access waits for its ready bit.
    while ((reg::read(SYSCTL_BASE + PRGPIO) & GPIO_PORT_BIT(kPortD)) == 0) {}
    reg::setBits(GPIO_PORTD_BASE + GPIOAFSEL, kI2cPins);
    reg::setBits(GPIO_PORTD_BASE + GPIOPCTL, kI2cPinFunctions);
    reg::setBits(GPIO_PORTD_BASE + GPIODEN, kI2cPins);
    reg::setBits(GPIO_PORTD_BASE + GPIOODR, kSdaPin);            // open drain on the data line only
    while ((reg::read(SYSCTL_BASE + PRI2C) & PRI2C_R3) == 0) {}  // wait for I2C3's clock
    reg::write(I2C3_BASE + I2CMCR, I2CMCR_MFE);
    reg::write(I2C3_BASE + I2CMTPR, kFastModeTpr);
}

void MLX90640_I2CFreqSet() {
    I2CMasterEnable(I2C3_BASE);
    // Nothing else sets the clock, and a zero clock would give the shortest timer period, far
    // faster than 100 kHz: take it from System Control first.
    g_ui32SysClock = SysCtlClockGet();
    I2CMasterInitExpClk(I2C3_BASE, g_ui32SysClock, false);
    SysCtlDelay(kDelayAfterFreqSet);
}

int MLX90640_I2CRead(std::uint8_t slaveAddr, std::uint16_t memAddr, std::uint16_t nMemAddressRead,
                     std::uint16_t* data) {
    if (nMemAddressRead == 0) return kZeroWords;
    if (const int rc = sendWordAddress(slaveAddr, memAddr); rc != 0) return rc;

    // Repeated START to receive; every byte is acknowledged but the last, which STOP follows.
    reg::write(kMsa, sendAddress(slaveAddr) | I2CMSA_RS);
    std::uint32_t n = nMemAddressRead;
    if (const int rc = receiveWord(kStartReceiveAck, n == 1 ? kLastAndStop : kReceiveAck, *data++); rc != 0) return rc;
    for (--n; n > 1; --n)
        if (const int rc = receiveWord(kReceiveAck, kReceiveAck, *data++); rc != 0) return rc;
    if (n == 1)
        if (const int rc = receiveWord(kReceiveAck, kLastAndStop, *data); rc != 0) return rc;

    waitForBusIdle();
    return 0;
}

int MLX90640_I2CWrite(std::uint8_t slaveAddr, std::uint16_t memAddr, std::uint16_t data) {
    if (const int rc = sendWordAddress(slaveAddr, memAddr); rc != 0) return rc;
    if (const int rc = sendByte(kSend, highByte(data)); rc != 0) return rc;
    // A failure of the last byte is read after the bus has gone idle.
    sendByte(kLastAndStop, lowByte(data));
    waitForBusIdle();
    return static_cast<int>(reg::read(kMcs) & kErrorBits);
}

int MLX90640_I2CGeneralReset() {
    reg::write(kMsa, kGeneralCallAddress);
    // No STOP: the master keeps the bus, and the next transfer's START repeats it.
    return sendByte(kStartSend, kGeneralCallReset) != 0 ? kResetFailed : 0;
}
