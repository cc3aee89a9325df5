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
