#include "platform/i2c.h"

#include "board/reg.h"
#include "board/regs/i2c.h"

namespace {

constexpr std::uint32_t kStandardHz = 100'000;
constexpr std::uint32_t kFastHz = 400'000;
// One SCL period is 2 x (SCL_LP + SCL_HP) x (1 + TPR) module clocks, SCL_LP 6 and SCL_HP 4.
constexpr std::uint32_t kSclLowPeriod = 6;
constexpr std::uint32_t kSclHighPeriod = 4;
constexpr std::uint32_t kClocksPerTimerStep = 2 * (kSclLowPeriod + kSclHighPeriod);
constexpr std::uint32_t kErrorBits = I2CMCS_ADRACK | I2CMCS_DATACK | I2CMCS_ARBLST | I2CMCS_CLKTO;

}  // namespace

void I2CMasterEnable(std::uint32_t base) { reg::setBits(base + I2CMCR, I2CMCR_MFE); }

// TPR = clock / (20 x SCL) - 1, the division rounded up so that SCL never exceeds the rate
// asked for (the datasheet's table of timer periods rounds so). At 16 MHz: 7 for 100 kbit/s
// and 1 for 400 kbit/s, both exact.
void I2CMasterInitExpClk(std::uint32_t base, std::uint32_t i2cClock, bool fast) {
    I2CMasterEnable(base);
    const std::uint32_t stepHz = kClocksPerTimerStep * (fast ? kFastHz : kStandardHz);
    const std::uint32_t steps = i2cClock / stepHz + (i2cClock % stepHz != 0);
    const std::uint32_t tpr = steps > 0 ? steps - 1 : 0;
    reg::write(base + I2CMTPR, tpr < I2CMTPR_TPR_MASK ? tpr : I2CMTPR_TPR_MASK);
}

void I2CMasterSlaveAddrSet(std::uint32_t base, std::uint8_t address, bool receive) {
    reg::write(base + I2CMSA, (static_cast<std::uint32_t>(address) << I2CMSA_SA_SHIFT) | (receive ? I2CMSA_RS : 0));
}

void I2CMasterDataPut(std::uint32_t base, std::uint8_t data) { reg::write(base + I2CMDR, data); }

std::uint32_t I2CMasterDataGet(std::uint32_t base) { return reg::read(base + I2CMDR) & I2CMDR_DATA; }

void I2CMasterControl(std::uint32_t base, std::uint32_t command) { reg::write(base + I2CMCS, command); }

bool I2CMasterBusy(std::uint32_t base) { return (reg::read(base + I2CMCS) & I2CMCS_BUSY) != 0; }

// ERROR says that one of the others tells what went wrong.
std::uint32_t I2CMasterErr(std::uint32_t base) {
    const std::uint32_t status = reg::read(base + I2CMCS);
    if ((status & I2CMCS_BUSY) || !(status & I2CMCS_ERROR)) return I2C_MASTER_ERR_NONE;
    return status & kErrorBits;
}

std::uint32_t I2CMasterLineStateGet(std::uint32_t base) { return reg::read(base + I2CMBMON); }

void I2CSlaveInit(std::uint32_t base, std::uint8_t ownAddress) {
    reg::write(base + I2CSOAR, ownAddress & I2CSOAR_MASK);
    I2CSlaveEnable(base);
}

void I2CSlaveEnable(std::uint32_t base) {
    reg::setBits(base + I2CMCR, I2CMCR_SFE);
    reg::write(base + I2CSCSR, I2CSCSR_DA);
}

void I2CSlaveDisable(std::uint32_t base) {
    reg::write(base + I2CSCSR, 0);
    reg::clearBits(base + I2CMCR, I2CMCR_SFE);
}

std::uint32_t I2CSlaveStatus(std::uint32_t base) { return reg::read(base + I2CSCSR); }

std::uint32_t I2CSlaveDataGet(std::uint32_t base) { return reg::read(base + I2CSDR) & I2CSDR_MASK; }

void I2CSlaveDataPut(std::uint32_t base, std::uint8_t data) { reg::write(base + I2CSDR, data); }
